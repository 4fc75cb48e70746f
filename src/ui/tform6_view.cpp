/*
 * Builds the TForm6 window: a top row of buttons, a host widget for the embedded browser, and a
 * bottom row with two more buttons and two indicator labels, each bound to model state through the
 * binder. The constructor gives the host to the app's browser when that browser is a QtBrowser,
 * and routes Enter handling and link opening back to the model and the app. refresh centres the
 * window once when the model asks. changeEvent reports a deactivation to the model only when
 * another view built by the hub takes the focus.
 */
#include "ui/tform6_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app.h"
#include "ui/qt_browser.h"
#include "ui/qt_text.h"
#include "ui/view_hub.h"

TForm6View::TForm6View(TForm6& model, ViewHub& hub) : FormView(model, hub), m(model) {
  auto* central = new QWidget(this);
  auto* v = new QVBoxLayout(central);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  auto* top = new QWidget(this);
  auto* th = new QHBoxLayout(top);
  binder.bind(top, m.tulostuspaneeli);
  // Each button is bound to its Button state and calls a TForm6 member through a pointer-to-member
  // on click. The button is returned so a caller can add a tooltip.
  auto add_button = [&](QHBoxLayout* row, Button& state, void (TForm6::*click)()) {
    auto* b = new QPushButton(this);
    binder.bind(b, state);
    on_click(b, [this, click] { (m.*click)(); });
    row->addWidget(b);
    return b;
  };
  add_button(th, m.XiButton4, &TForm6::XiButton4Click);
  add_button(th, m.XiButton5, &TForm6::XiButton5Click);
  add_button(th, m.XiButton6, &TForm6::XiButton6Click);
  add_button(th, m.XiButton7, &TForm6::XiButton7Click)->setToolTip(qs(m.XiButton7_hint));
  th->addStretch();
  // XiButton3 is wired to XiButton2Click, the same handler as XiButton2 in the bottom row.
  add_button(th, m.XiButton3, &TForm6::XiButton2Click);
  v->addWidget(top);

  host_ = new QWidget(this);
  // Stretch factor 1 gives the browser host all spare height, so the two button rows keep their
  // natural size.
  v->addWidget(host_, 1);

  auto* bottom = new QWidget(this);
  auto* bh = new QHBoxLayout(bottom);
  binder.bind(bottom, m.XiPanel1);
  add_button(bh, m.XiButton1, &TForm6::XiButton1Click);
  add_button(bh, m.XiButton2, &TForm6::XiButton2Click);
  auto* led1 = new QLabel(this);
  binder.bind(led1, m.led1);
  bh->addWidget(led1);
  auto* led2 = new QLabel(this);
  binder.bind(led2, m.led2);
  bh->addWidget(led2);
  bh->addStretch();
  v->addWidget(bottom);
  setCentralWidget(central);
  resize(820, 640);
  close_on_escape();

  // The cast yields null for any other browser type; the host and both callbacks are then left
  // unset.
  if (auto* browser = dynamic_cast<QtBrowser*>(&hub.app().browser())) {
    browser->set_host(host_);
    // The browser asks this callback about Enter, and the answer comes from m.address_editing() at
    // the moment of the key press.
    browser->swallow_enter = [this] { return m.address_editing(); };
    browser->open_link = [this](const QString& url) { this->hub.app().avaalinkki(cs(url)); };
  }
}

void TForm6View::refresh() {
  FormView::refresh();
  // centre is a one-shot request. It is cleared before moving, so later refreshes leave a window
  // the user has moved alone. It is acted on only once the model is visible.
  if (m.centre && m.visible) {
    m.centre = false;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      // For example, an 820x640 frame on a 1920x1080 available area at the origin has its centre
      // moved to (959,539), giving a top-left of (550,220).
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
}

// Walks up the parent chain, so a dialog parented to this window counts as its own. Reaching a
// null parent ends the walk with false.
bool TForm6View::own_window(QWidget* w) const {
  for (; w; w = w->parentWidget())
    if (w == this) return true;
  return false;
}

void TForm6View::changeEvent(QEvent* event) {
  FormView::changeEvent(event);
  // Only a loss of activation while the model is visible matters; gaining focus or a hidden form
  // returns at once.
  if (event->type() != QEvent::ActivationChange || isActiveWindow() || !m.visible) return;
  // Which window took over is known only once the change is done.
  QTimer::singleShot(0, this, [this] {
    QWidget* active = QApplication::activeWindow();
    // The state is checked again, since the form may have been hidden meanwhile. Focus that moved
    // to another application (no active window), to one of this window's own dialogs, or under a
    // modal widget is not reported.
    if (!m.visible || !active || own_window(active) || QApplication::activeModalWidget()) return;
    // The deactivation is reported only when the newly active window is one of the hub's built
    // views.
    for (std::size_t i = 0; i < hub.view_count(); ++i)
      if (hub.built_view(static_cast<int>(i)) == active) {
        handle([this] { m.FormDeactivate(); });
        return;
      }
  });
}
