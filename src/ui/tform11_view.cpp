/*
 * Builds the TForm11 window in two columns. The left is a grid whose rows each start with an
 * enabling check box followed by its field. The right holds three text memos, each under its
 * enabling box, then the undo, apply and cancel buttons. Widgets are bound to model fields through
 * binder, and every enabling box reports to mttClick with its own CheckBox. refresh centres the
 * window over the calling form's view when the model turns visible. changeEvent sends
 * FormDeactivate once focus has moved to another of the hub's views.
 */
#include "ui/tform11_view.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/click_filter.h"
#include "ui/qt_text.h"
#include "ui/view_hub.h"

TForm11View::TForm11View(TForm11& model, ViewHub& hub) : FormView(model, hub), m(model) {
  auto* central = new QWidget(this);
  auto* columns = new QHBoxLayout(central);

  // Left: the one-line fields, each behind its enabling box.
  auto* left = new QGridLayout;
  // Counts the grid rows added so far; after the last add_row it indexes the empty row that takes
  // the stretch.
  int row = 0;
  // Puts the enabling box in column 0 and the field, when given, in column 1; the row advances
  // either way.
  auto add_row = [&](CheckBox& box, QWidget* field) {
    left->addWidget(enabling_box(central, box), row, 0);
    if (field) left->addWidget(field, row, 1);
    ++row;
  };
  // Lays the given boxes in one row inside a single widget, and that widget is what gets bound to
  // the panel.
  auto panel_of = [&](Panel& panel, std::initializer_list<CheckBox*> boxes) {
    auto* w = new QWidget(central);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    for (CheckBox* b : boxes) h->addWidget(plain_box(w, *b));
    h->addStretch();
    binder.bind(w, panel);
    return w;
  };
  auto line = [&](Edit& e, int chars = 0) {
    auto* w = new QLineEdit(central);
    binder.bind(w, e);
    // Sized for a count of digits: the width of '0' times chars, plus 14 pixels. For example, with
    // '0' 8 pixels wide and chars 7, the width is 70 pixels.
    if (chars > 0) w->setFixedWidth(w->fontMetrics().horizontalAdvance('0') * chars + 14);
    return w;
  };
  auto combo = [&](ComboBox& c) {
    auto* w = new QComboBox(central);
    binder.bind(w, c);
    return w;
  };
  // The trailing stretch keeps the field, and its optional companion, at their own size against
  // the left edge.
  auto left_aligned = [&](QWidget* field, QWidget* beside = nullptr) {
    auto* w = new QWidget(central);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(field);
    if (beside) h->addWidget(beside);
    h->addStretch();
    return w;
  };

  add_row(m.mtt, panel_of(m.toimitus, {&m.Deliverystyle1, &m.Deliverystyle3, &m.Deliverystyle2,
                                       &m.Deliverystyle4, &m.Deliverystyle5}));
  add_row(m.mmt, panel_of(m.maksu, {&m.Buystyle1, &m.Buystyle3, &m.Buystyle6, &m.Buystyle2,
                                    &m.Buystyle4, &m.Buystyle5}));
  {
    auto* name = line(m.Osasto);
    auto* id = line(m.osastoid, 7);
    // Both the name and the number call OsastoClick when clicked.
    for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(id)})
      on_widget_click(w, [this] { handle([this] { m.OsastoClick(); }); });
    auto* w = new QWidget(central);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(name, 1);
    h->addWidget(id);
    add_row(m.mov, w);
  }
  add_row(m.mkt, left_aligned(combo(m.kauppatapa)));
  add_row(m.mtk, left_aligned(line(m.toimituskulut, 8)));
  add_row(m.mkl, left_aligned(combo(m.kuntoluokitus)));
  add_row(m.mal, left_aligned(line(m.alvp, 5)));
  add_row(m.mmv, plain_box(central, m.marginaalivero));
  {
    auto* hint = new QLabel(central);
    binder.bind(hint, m.Label17);
    // The tooltip is read from Label17_hint once, here, and not through the binder.
    hint->setToolTip(qs(m.Label17_hint));
    hint->setCursor(Qt::WhatsThisCursor);
    add_row(m.mpn, left_aligned(line(m.postinumero, 6), hint));
  }
  add_row(m.she, plain_box(central, m.hintaehdotukset));
  add_row(m.mpr, left_aligned(line(m.palauteraja, 4)));
  add_row(m.mvt, plain_box(central, m.tunnistautuminen));
  add_row(m.mao, left_aligned(line(m.aukiolo, 6)));
  {
    QLineEdit* word = line(m.otsikkosana, 10);
    word->setAccessibleName(qs("Otsikoihin lis\xe4tt\xe4v\xe4 teksti"));
    add_row(m.mot, left_aligned(combo(m.otsikkotapa), word));
  }
  // The stretch goes on the row after the last one, so the rows stay packed at the top.
  left->setRowStretch(row, 1);
  left->setColumnStretch(1, 1);
  columns->addLayout(left, 1);

  // Right: the texts.
  auto* right = new QVBoxLayout;
  // Each pair is an enabling box and its memo. The memo's accessible name is the box caption
  // without colons: "Terms:" becomes "Terms".
  for (auto [box, memo] : {std::pair{&m.mte, &m.toimitusehdot}, std::pair{&m.mme, &m.maksuehdot},
                           std::pair{&m.lkk, &m.lisays_kuvaukseen}}) {
    right->addWidget(enabling_box(central, *box));
    auto* w = new QPlainTextEdit(central);
    binder.bind(w, *memo);
    w->setAccessibleName(qs(box->caption).remove(':'));
    right->addWidget(w, 1);
  }
  auto* buttons = new QHBoxLayout;
  auto* undo = new QPushButton(central);
  binder.bind(undo, m.kumoa);
  on_click(undo, [this] { m.kumoaClick(); });
  auto* apply = new QPushButton(central);
  binder.bind(apply, m.tee);
  apply->setDefault(true);
  on_click(apply, [this] { m.teeClick(); });
  auto* cancel = new QPushButton(central);
  binder.bind(cancel, m.XiButton3);
  on_click(cancel, [this] { m.XiButton3Click(); });
  buttons->addWidget(undo);
  buttons->addStretch();
  buttons->addWidget(apply);
  buttons->addWidget(cancel);
  right->addLayout(buttons);
  columns->addLayout(right, 1);

  setCentralWidget(central);
  // Title and close button only, with no minimise or maximise buttons.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(820, 500);
}

QCheckBox* TForm11View::enabling_box(QWidget* parent, CheckBox& box) {
  auto* w = new QCheckBox(parent);
  binder.bind(w, box);
  // Every enabling box goes to the same handler, which receives the box itself so the model can
  // tell which one was clicked.
  connect(w, &QCheckBox::clicked, [this, &box] { handle([this, &box] { m.mttClick(box); }); });
  return w;
}

QCheckBox* TForm11View::plain_box(QWidget* parent, CheckBox& box) {
  auto* w = new QCheckBox(parent);
  binder.bind(w, box);
  return w;
}

// Uses the first built, visible view whose form is the calling window. If there is none, the
// window stays where it is. For example, with the caller's frame centred at (500,400) and this
// window 820x500, the window moves to (90,150).
void TForm11View::centre_over_caller() {
  Form& caller = m.calling_window();
  for (std::size_t i = 0; i < hub.view_count(); ++i) {
    FormView* v = hub.built_view(static_cast<int>(i));
    // built_view can return null; those entries are skipped.
    if (!v || &v->form() != &caller || !v->isVisible()) continue;
    const QRect area = v->frameGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
    return;
  }
}

void TForm11View::refresh() {
  // Placed before it shows, so it does not appear elsewhere first.
  if (m.visible && !was_visible_) centre_over_caller();
  was_visible_ = m.visible;
  FormView::refresh();
}

void TForm11View::changeEvent(QEvent* event) {
  FormView::changeEvent(event);
  // Acts only when this window has just lost activation while the model still shows it.
  if (event->type() != QEvent::ActivationChange || isActiveWindow() || !m.visible) return;
  // The window that took the focus is known only once the change is through.
  QTimer::singleShot(0, this, [this] {
    QWidget* active = QApplication::activeWindow();
    // Checked again after the delay: the form may have closed in the meantime. A null window means
    // focus left the program, and this window means it came back.
    if (!m.visible || active == nullptr || active == this) return;
    // Only a window that is one of the hub's built views triggers FormDeactivate; any other active
    // window leaves the form open.
    for (std::size_t i = 0; i < hub.view_count(); ++i)
      if (hub.built_view(static_cast<int>(i)) == active) {
        handle([this] { m.FormDeactivate(); });
        return;
      }
  });
}
