/*
 * Builds the Qt window for the TForm9 model: a menu bar, a top row of fetch controls and combos,
 * the listings grid, a bottom row of command buttons, a floating save panel with a column chooser,
 * and a progress overlay. Each widget is bound to a model control through binder, and user actions
 * reach the model as handlers run through handle, which refreshes the views afterwards. refresh
 * pulls model state back into the widgets: it repaints the grid (throttled while the model is
 * busy), centres the save panel, places the overlay, redraws the chooser cells and mirrors the
 * model's hourglass flag as an application-wide wait cursor. Grid tooltips are asked of the model
 * on demand by an event filter on the grid's viewport.
 */
#include "ui/tform9_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <optional>

#include "ui/column_chooser.h"
#include "ui/progress_overlay.h"
#include "ui/qt_text.h"

namespace {
// The action's caption comes from the model item, and the binder ties the action to that item; the
// caller attaches the handler to the returned action.
QAction* add_item(QMenu* menu, Binder& binder, MenuItem& item) {
  QAction* a = menu->addAction(qs(item.caption));
  binder.bind(a, item);
  return a;
}

// Minimum gap between grid repaints while the model is busy; at 250 ms the grid repaints at most
// four times a second during a run.
constexpr int grid_refresh_ms = 250;
}  // namespace

TForm9View::TForm9View(TForm9& model, ViewHub& hub) : FormView(model, hub), m(model) {
  build_menus();
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(build_top(central));
  grid_ = new GridView(m.sg9, central);
  // The visitor counts come after the columns the user clicks, so showing them moves
  // nothing under the pointer.
  grid_->show_last(ocol::Katsottu);
  grid_->table()->style = [this](int c, int r) { return m.sg9DrawCell(c, r); };
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // This filter is what turns the viewport's ToolTip events into model hints in eventFilter.
  grid_->viewport()->installEventFilter(this);
  grid_->viewport()->setMouseTracking(true);
  wire_grid();
  layout->addWidget(grid_, 1);
  layout->addWidget(build_bottom(central));
  // The save panel is a child of central but not part of its layout, so it floats; refresh
  // positions and raises it whenever it is visible.
  save_panel_ = build_save_panel(central);
  progress_ =
      new ProgressOverlay(central, binder, m.progress, m.progresstitle, m.prog, m.progressstop);
  on_click(progress_->stop_button(), [this] { m.progressstopClick(); });
  setCentralWidget(central);
  resize(1180, 640);
  // Starts the throttle clock, so a busy refresh right after construction does not repaint the
  // grid until grid_refresh_ms has passed.
  last_grid_refresh_.start();
}

TForm9View::~TForm9View() {
  // Filters go first so no event reaches this view while it is being torn down.
  remove_event_filters();
  // Pops the wait cursor this view pushed, so it does not outlive the window.
  if (cursor_overridden_) QApplication::restoreOverrideCursor();
  // The widgets are destroyed here, while m, binder and the other members they refer to are still
  // alive.
  delete takeCentralWidget();
}

void TForm9View::build_menus() {
  QMenuBar* bar = menuBar();
  // Menu titles start empty; the binder fills them from the model's menu items.
  QMenu* file = bar->addMenu("");
  binder.bind(file, m.Tiedosto1);
  on_trigger(add_item(file, binder, m.Tallennatulosta1), [this] { m.xb2Click(); });
  file->addSeparator();
  on_trigger(add_item(file, binder, m.Sulje1), [this] { m.Close(); });
  QMenu* actions = bar->addMenu("");
  binder.bind(actions, m.Toiminnot1);
  on_trigger(add_item(actions, binder, m.Tyhjennalista1), [this] { m.tyhjennalistaClick(); });
  actions->addSeparator();
  on_trigger(add_item(actions, binder, m.Etsi1), [this] { m.Etsi1Click(); });
  on_trigger(add_item(actions, binder, m.Etsiseuraava1), [this] { m.Etsiseuraava1Click(); });
}

QWidget* TForm9View::build_top(QWidget* parent) {
  auto* panel = new QWidget(parent);
  binder.bind(panel, m.XiPanel1);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  auto small_edit = [&](Edit& e, int chars) {
    auto* w = new QLineEdit(panel);
    // Fits `chars` digits plus 14 px for the frame; with 7-px digits, 5 chars gives 49 px.
    w->setFixedWidth(w->fontMetrics().horizontalAdvance('0') * chars + 14);
    binder.bind(w, e);
    return w;
  };
  auto label = [&](Label& l) {
    auto* w = new QLabel(panel);
    binder.bind(w, l);
    return w;
  };
  auto button = [&](Button& b, std::function<void()> handler) {
    auto* w = new QPushButton(panel);
    binder.bind(w, b);
    on_click(w, std::move(handler));
    return w;
  };
  auto combo = [&](ComboBox& c, std::function<void()> handler) {
    auto* w = new QComboBox(panel);
    binder.bind(w, c);
    // activated fires only on a user's choice, not when the index is set from code, so refreshes
    // never re-run the handler; focus then returns to the grid.
    connect(w, &QComboBox::activated, this, [this, handler](int) {
      handle(handler);
      grid_->setFocus();
    });
    return w;
  };

  auto* fetch = new QGridLayout;
  fetch->addWidget(label(m.Label1), 0, 0);
  auto* start = small_edit(m.Edit1, 5);
  connect(start, &QLineEdit::editingFinished, this, [this] { handle([this] { m.Edit1Exit(); }); });
  fetch->addWidget(start, 0, 1);
  fetch->addWidget(label(m.Label3), 0, 2);
  auto* count = small_edit(m.Edit2, 4);
  connect(count, &QLineEdit::editingFinished, this, [this] { handle([this] { m.Edit2Exit(); }); });
  // Return in this field emits both returnPressed and editingFinished, so Edit2Enter and Edit2Exit
  // both run.
  connect(count, &QLineEdit::returnPressed, this, [this] { handle([this] { m.Edit2Enter(); }); });
  fetch->addWidget(count, 0, 3);
  fetch->addWidget(button(m.xb5, [this] { m.xb5Click(); }), 1, 0, 1, 4);
  row->addLayout(fetch);

  auto* what = new QVBoxLayout;
  what->addWidget(combo(m.kohteidentila, [this] { m.kohteidentilaChange(); }));
  auto* details = new QCheckBox(panel);
  binder.bind(details, m.ykt);
  what->addWidget(details);
  row->addLayout(what);

  auto* order = new QVBoxLayout;
  order->addWidget(label(m.jarjestys_label));
  order->addWidget(combo(m.jarjestys, [this] { m.jarjestysChange(); }));
  row->addLayout(order);

  auto* more = new QVBoxLayout;
  more->addWidget(button(m.XiButton3, [this] { m.XiButton3Click(); }));
  more->addWidget(button(m.XiButton13, [this] { m.XiButton13Click(); }));
  row->addLayout(more);

  row->addStretch();
  QLabel* totals = label(m.Label2);
  QFont bold = totals->font();
  bold.setBold(true);
  totals->setFont(bold);
  row->addWidget(totals, 0, Qt::AlignBottom);
  return panel;
}

QWidget* TForm9View::build_bottom(QWidget* parent) {
  auto* panel = new QWidget(parent);
  binder.bind(panel, m.XiPanel2);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  const std::pair<Button*, std::function<void()>> all[] = {
      {&m.xb2, [this] { m.xb2Click(); }},
      {&m.tyhjennalista, [this] { m.tyhjennalistaClick(); }},
      {&m.XiButton11, [this] { m.XiButton11Click(); }},
      {&m.XiButton12, [this] { m.XiButton12Click(); }},
      {&m.XiButton1, [this] { m.XiButton1Click(); }},
      {&m.XiButton6, [this] { m.XiButton6Click(); }},
      {&m.XiButton2, [this] { m.XiButton2Click(); }},
  };
  for (const auto& [b, handler] : all) {
    auto* w = new QPushButton(panel);
    binder.bind(w, *b);
    on_click(w, handler);
    row->addWidget(w);
  }
  row->addStretch();
  return panel;
}

QFrame* TForm9View::build_save_panel(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFrameStyle(QFrame::Panel | QFrame::Raised);
  f->setLineWidth(2);
  f->setAutoFillBackground(true);
  // The cast selects the QWidget overload of bind for the frame.
  binder.bind(static_cast<QWidget*>(f), m.tallennus);
  auto* layout = new QVBoxLayout(f);
  auto* caption = new QHBoxLayout;
  auto* title = new QLabel(f);
  binder.bind(title, m.Label4);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* hint = new QLabel(f);
  binder.bind(hint, m.Label5);
  caption->addWidget(title);
  caption->addWidget(hint);
  caption->addStretch();
  layout->addLayout(caption);
  chooser_ = column_chooser_table(4, f);
  connect(chooser_, &QTableWidget::cellPressed, this,
          [this](int r, int c) { handle([=, this] { m.sg4MouseDown(c, r); }); });
  layout->addWidget(chooser_);
  const std::pair<Button*, std::function<void()>> all[] = {
      {&m.XiButton8, [this] { m.XiButton8Click(); }},
      {&m.htmlnappi, [this] { m.htmlnappiClick(); }},
      {&m.htmlnappi2, [this] { m.htmlnappi2Click(); }},
      {&m.XiButton9, [this] { m.XiButton9Click(); }},
  };
  for (const auto& [b, handler] : all) {
    auto* w = new QPushButton(f);
    binder.bind(w, *b);
    on_click(w, handler);
    layout->addWidget(w);
  }
  auto* close = new QPushButton(f);
  binder.bind(close, m.XiButton10);
  on_click(close, [this] { m.XiButton10Click(); });
  layout->addWidget(close, 0, Qt::AlignRight);
  // Only a starting size; refresh recentres the panel in its parent.
  f->resize(430, 300);
  return f;
}

void TForm9View::wire_grid() {
  grid_->select_cell = [this](int c, int r) { handle([=, this] { m.sg9SelectCell(c, r); }); };
  // Every press goes to the model, header row included; only the returned flag differs, false for
  // row 0 and true for any other row.
  grid_->mouse_down = [this](int c, int r, bool right, bool shift) {
    handle([=, this] {
      m.sg9MouseDown(c, r, right ? TForm9::MouseButton::Right : TForm9::MouseButton::Left, shift);
    });
    return r > 0;
  };
  grid_->mouse_up = [this] { handle([this] { m.sg9MouseUp(); }); };
  grid_->double_click = [this](int c, int r) {
    handle([=, this] { m.sg9DblClick(c, r); });
    return true;
  };
  // Only Delete, Ctrl+X, F3 and Ctrl+F reach the model; any other key returns false and the model
  // never sees it.
  grid_->key_down = [this](QKeyEvent* e) {
    using K = TForm9::GridKey;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    std::optional<K> key;
    if (e->key() == Qt::Key_Delete)
      key = K::Delete;
    else if (ctrl && e->key() == Qt::Key_X)
      key = K::CtrlX;
    else if (e->key() == Qt::Key_F3)
      key = K::F3;
    else if (ctrl && e->key() == Qt::Key_F)
      key = K::CtrlF;
    if (!key) return false;
    handle([this, k = *key] { m.sg9KeyDown(k); });
    return true;
  };
}

bool TForm9View::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_->viewport() && event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = grid_->indexAt(help->pos());
    // The model's rows are one above Qt's, so the first data row, Qt row 0, is asked for as model
    // row 1. An empty hint hides any tooltip showing.
    const std::string hint = index.isValid() ? m.sg9MouseMove(index.column(), index.row() + 1) : "";
    if (hint.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), qs(hint), grid_->viewport());
    // The event is consumed in both cases, so no default tooltip ever shows over the grid.
    return true;
  }
  return FormView::eventFilter(watched, event);
}

void TForm9View::refresh() {
  FormView::refresh();
  // When idle the grid repaints on every refresh; while busy, refreshes at 100 and 200 ms after
  // the last repaint skip it and one at 260 ms repaints and restarts the clock.
  if (!m.busy || last_grid_refresh_.elapsed() >= grid_refresh_ms) {
    grid_->refresh();
    last_grid_refresh_.restart();
  }
  if (save_panel_->isVisible()) {
    QWidget* p = save_panel_->parentWidget();
    // The horizontal offset may go negative for a wide panel; the vertical one is held at 0 so a
    // tall panel keeps its top edge visible.
    save_panel_->move((p->width() - save_panel_->width()) / 2,
                      std::max(0, (p->height() - save_panel_->height()) / 2));
    // Keeps the panel above the grid and other children of central.
    save_panel_->raise();
  }
  progress_->place();
  show_chooser_cells(chooser_, 4, [this](int c, int r) { return m.sg4DrawCell(c, r); });
  // Qt's override cursors stack, so cursor_overridden_ records whether this view has one pushed,
  // and the cursor is pushed or popped only when the model's flag changes.
  if (m.hourglass != cursor_overridden_) {
    if (m.hourglass)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
    cursor_overridden_ = m.hourglass;
  }
}
