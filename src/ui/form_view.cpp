#include "ui/form_view.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "app/app.h"
#include "ui/grid_view.h"
#include "ui/qt_text.h"
#include "ui/reading_order.h"
#include "ui/view_hub.h"

namespace {
// Window sizes are kept beside the settings, apart from the settings file's own format.
QString geometry_file(App& app) { return qs(app.data_folder + "ikkunat.ini"); }
}  // namespace

void keep_centred(QWidget* panel, int above_middle) {
  QWidget* p = panel->parentWidget();
  if (!p) return;
  const QPoint at((p->width() - panel->width()) / 2,
                  std::max(0, (p->height() - panel->height()) / 2 - above_middle));
  if (panel->pos() != at) panel->move(at);
  if (!panel->isVisible()) return;
  const QObjectList& siblings = p->children();
  for (auto it = siblings.rbegin(); it != siblings.rend(); ++it)
    if (auto* w = qobject_cast<QWidget*>(*it); w && !w->isWindow()) {
      if (w != panel) panel->raise();
      break;
    }
}

FormView::FormView(Form& form, ViewHub& hub) : hub(hub), form_(form) {
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// The widgets go before the binder, whose connections they would otherwise still reach.
FormView::~FormView() {
  delete takeCentralWidget();
  delete menuWidget();
}

void FormView::refresh() {
  QString title = qs(form_.caption);
  if (windowTitle() != title) setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
  if (isEnabled() != form_.enabled) setEnabled(form_.enabled);
  // The model's wish is followed when it changes, not on every refresh: the user's own
  // size and the maximised state stay.
  const QSize wish(form_.width, form_.height);
  if (!wish.isEmpty() && wish != wish_applied_) {
    wish_applied_ = wish;
    if (!isMaximized()) resize(wish);
  }
  binder.refresh();
  if (isVisible() != form_.visible) {
    const bool first = form_.visible && !shown_before_;
    if (form_.visible)
      prepare_show();
    else
      remember_geometry();
    setVisible(form_.visible);
    if (first) after_first_show();
  }
  if (form_.bring_to_front) {
    form_.bring_to_front = false;
    raise();
    activateWindow();
  }
}

int FormView::width_missing_for_grids() const {
  int missing = 0;
  for (GridView* g : findChildren<GridView*>())
    if (g->isVisibleTo(this)) missing = std::max(missing, g->full_width() - g->width());
  return missing;
}

void FormView::first_show_size() {
  QSettings store(geometry_file(hub.app()), QSettings::IniFormat);
  store.beginGroup(metaObject()->className());
  const QSize kept = store.value("koko").toSize();
  const bool maximised = store.value("suurennettu", false).toBool();
  store.endGroup();
  QScreen* screen = opener_ ? opener_->screen() : this->screen();
  const QRect area = screen ? screen->availableGeometry() : QRect();
  size_kept_ = kept.isValid() && !kept.isEmpty();
  if (size_kept_) resize(area.isEmpty() ? kept : kept.boundedTo(area.size()));
  if (maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

bool FormView::widen_to_grids() {
  if (size_kept_ || isMaximized()) return false;
  // A new window opens wide enough for every column of its grids, up to the screen.
  const QScreen* s = opener_ ? opener_->screen() : screen();
  const QRect area = s ? s->availableGeometry() : QRect();
  QSize want(width() + std::max(0, width_missing_for_grids()), height());
  if (!area.isEmpty()) want = want.boundedTo(area.size() - (frameGeometry().size() - size()));
  if (want == size()) return false;
  resize(want);
  return true;
}

void FormView::after_first_show() {
  // The layout has given every widget its place only now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (widen_to_grids()) {
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    // Widened past the screen's edge: back in sight.
    const int over = area.isEmpty() ? 0 : frameGeometry().right() - area.right();
    if (over > 0) move(std::max(area.left(), x() - over), y());
    centre_on_opener();
  }
  // The contents found their size; later texts and lists may not widen the window.
  setMinimumSize(minimumSize().boundedTo(size()));
  // Every widget has its place now: labels name the inputs beside them, Tab reads the rows.
  label_inputs(this);
  tab_in_reading_order(this);
}

void FormView::lay_out_hidden() {
  // A hidden window's layouts place nothing until it is shown; done here, top down, the
  // grids have their width before the window manager sees the window.
  ensurePolished();
  std::vector<QWidget*> widgets{this};
  for (QWidget* w : findChildren<QWidget*>()) widgets.push_back(w);
  for (QWidget* w : widgets)
    if (QLayout* l = w->layout()) {
      l->invalidate();
      l->activate();
    }
}

void FormView::prepare_show() {
  if (!shown_before_) {
    shown_before_ = true;
    first_show_size();
    // The window is placed by the window manager when it first appears: a size that
    // changes afterwards leaves it where the smaller one was centred, partly off the screen.
    if (!size_kept_ && !isMaximized()) {
      lay_out_hidden();
      widen_to_grids();
    }
  }
  if (!opener_ || opener_ == this) return;
  // The window manager keeps a transient window above its parent, also when a dialog of
  // this window closes and the disabled parent would otherwise get the focus.
  winId();
  opener_->winId();
  if (QWindow* w = windowHandle()) w->setTransientParent(opener_->windowHandle());
  centre_on_opener();
}

void FormView::centre_on_opener() {
  if (!opener_ || opener_ == this || isMaximized()) return;
  QRect place = frameGeometry();
  place.moveCenter(opener_->frameGeometry().center());
  if (QScreen* s = opener_->screen()) {
    const QRect area = s->availableGeometry();
    place.moveRight(std::min(place.right(), area.right()));
    place.moveBottom(std::min(place.bottom(), area.bottom()));
    place.moveLeft(std::max(place.left(), area.left()));
    place.moveTop(std::max(place.top(), area.top()));
  }
  move(place.topLeft());
}

void FormView::remember_geometry() {
  if (!shown_before_) return;
  QSettings store(geometry_file(hub.app()), QSettings::IniFormat);
  store.beginGroup(metaObject()->className());
  store.setValue("koko", isMaximized() ? normalGeometry().size() : size());
  store.setValue("suurennettu", isMaximized());
  store.endGroup();
  store.sync();
}

bool FormView::focusNextPrevChild(bool next) {
  tab_in_reading_order(this);
  return QMainWindow::focusNextPrevChild(next);
}

void FormView::closeEvent(QCloseEvent* event) {
  // The model decides; the refresh after the handler hides the window when it closed.
  event->ignore();
  handle([this] { form_.Close(); });
}

void FormView::handle(const std::function<void()>& handler) { hub.handle(handler); }

void FormView::remove_event_filters() {
  for (QObject* child : findChildren<QObject*>()) child->removeEventFilter(this);
}

void FormView::on_click(QPushButton* button, std::function<void()> handler) {
  connect(button, &QPushButton::clicked, [this, h = std::move(handler)] { handle(h); });
}

void FormView::close_on_escape() {
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [this] { handle([this] { form_.Close(); }); });
}

void FormView::on_trigger(QAction* action, std::function<void()> handler) {
  connect(action, &QAction::triggered, [this, h = std::move(handler)] { handle(h); });
}
