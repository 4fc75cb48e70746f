/*
 * Builds a main window around a GridView bound to m.sg, with a top panel of fetch, order, edit and
 * relisting controls, a progress row and a row of bottom buttons. The price and start-time panels
 * are children of the central widget but outside its layout, and refresh centres them while they
 * are visible. Grid callbacks and menu actions forward to TForm5's sg handlers, mostly through
 * handle. refresh throttles grid redraws while the model is busy, keeps one wait cursor pushed
 * while hourglass is set, and opens the context menu when the model requests it.
 */
#include "ui/tform5_view.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "ui/qt_text.h"

namespace {
QLineEdit* small_edit(QWidget* parent, int chars) {
  auto* e = new QLineEdit(parent);
  e->setFixedWidth(e->fontMetrics().horizontalAdvance('0') * chars + 14);
  return e;
}

// A label that acts as a link.
class LinkLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> clicked;

 protected:
  // Fires on press rather than release, and does nothing when no handler is set.
  void mousePressEvent(QMouseEvent*) override {
    if (clicked) clicked();
  }
};

// The minimum time in milliseconds between grid redraws while m.busy is set.
constexpr int grid_refresh_ms = 250;
}  // namespace

TForm5View::TForm5View(TForm5& model, ViewHub& hub) : FormView(model, hub), m(model) {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  // The top panel is built before grid_ exists; its order combo reads grid_ only when activated.
  layout->addWidget(build_top_panel());
  grid_ = new GridView(m.sg, central);
  // The visitor counts come after the columns the user clicks, so showing them moves
  // nothing under the pointer.
  grid_->show_last(col::Katsottu);
  // Each cell's style comes from sgDrawCell.
  grid_->table()->style = [this](int c, int r) { return m.sgDrawCell(c, r); };
  // Needs grid_, so it must follow its construction.
  wire_grid();
  build_popup();
  layout->addWidget(grid_, 1);

  auto* progress = new QWidget(central);
  binder.bind_state(progress, m.progress);
  auto* progress_row = new QHBoxLayout(progress);
  progress_row->setContentsMargins(0, 0, 0, 0);
  auto* progress_title = new QLabel(progress);
  auto* bar = new QProgressBar(progress);
  binder.bind(bar, m.ProgressBar1);
  auto* stop = new QPushButton(progress);
  binder.bind(stop, m.pysayta);
  // The stop button works inside a run: it only sets the flag the run polls.
  connect(stop, &QPushButton::clicked, [this] { m.pysaytaClick(); });
  progress_row->addWidget(progress_title);
  progress_row->addWidget(bar, 1);
  progress_row->addWidget(stop);
  progress_title_ = progress_title;
  layout->addWidget(progress);

  layout->addWidget(build_bottom_panel());
  setCentralWidget(central);
  // Created after setCentralWidget so both panels can be parented to the central widget without
  // entering its layout.
  price_panel_ = build_price_panel(central);
  start_panel_ = build_start_panel(central);
  resize(1000, 640);
  last_grid_refresh_.start();
}

TForm5View::~TForm5View() {
  // Pops a wait cursor still pushed by refresh.
  if (cursor_overridden_) QApplication::restoreOverrideCursor();
  delete popup_;
  // Destroys the central widget and its children, whose callbacks capture this, inside this
  // destructor rather than in the base destructor.
  delete takeCentralWidget();
}

QWidget* TForm5View::build_top_panel() {
  auto* panel = new QWidget(this);
  binder.bind(panel, m.XiPanel1);
  auto* rows = new QVBoxLayout(panel);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  rows->addLayout(row);

  auto* fetch = new QGridLayout;
  auto* from_label = new QLabel(panel);
  binder.bind(from_label, m.Label1);
  auto* from = small_edit(panel, 5);
  binder.bind(from, m.Edit1);
  auto* count_label = new QLabel(panel);
  binder.bind(count_label, m.Label2);
  auto* count = small_edit(panel, 4);
  binder.bind(count, m.Edit2);
  connect(from, &QLineEdit::editingFinished, [this] { handle([this] { m.Edit1Exit(); }); });
  connect(count, &QLineEdit::editingFinished, [this] { handle([this] { m.Edit2Exit(); }); });
  // Enter in the count field triggers both Edit2Enter and the editingFinished Edit2Exit.
  connect(count, &QLineEdit::returnPressed, [this] { handle([this] { m.Edit2Enter(); }); });
  auto* get = new QPushButton(panel);
  binder.bind(get, m.xb5);
  on_click(get, [this] { m.xb5Click(); });
  fetch->addWidget(from_label, 0, 0);
  fetch->addWidget(from, 0, 1);
  fetch->addWidget(count_label, 0, 2);
  fetch->addWidget(count, 0, 3);
  fetch->addWidget(get, 1, 0, 1, 4);
  auto* pictures = new QCheckBox(panel);
  binder.bind(pictures, m.haekuvat);
  fetch->addWidget(pictures, 2, 0, 1, 4);
  row->addLayout(fetch);

  auto* order = new QVBoxLayout;
  auto* order_label = new QLabel(panel);
  binder.bind(order_label, m.jarjestys_label);
  auto* box = new QComboBox(panel);
  binder.bind(box, m.jarjestys);
  connect(box, &QComboBox::activated, [this](int) {
    handle([this] { m.jarjestysChange(); });
    // Returns focus to the grid after a new sort order is chosen.
    grid_->setFocus();
  });
  auto* counts = new QPushButton(panel);
  binder.bind(counts, m.XiButton4);
  on_click(counts, [this] { m.XiButton4Click(); });
  order->addWidget(order_label);
  order->addWidget(box);
  order->addWidget(counts);
  row->addLayout(order);

  auto* edits = new QVBoxLayout;
  for (auto [button, handler] : std::initializer_list<std::pair<Button*, std::function<void()>>>{
           {&m.XiButton1, [this] { m.XiButton1Click(); }},
           {&m.XiButton2, [this] { m.XiButton2Click(); }},
           {&m.XiButton9, [this] { m.XiButton9Click(); }}}) {
    auto* w = new QPushButton(panel);
    binder.bind(w, *button);
    on_click(w, handler);
    edits->addWidget(w);
  }
  row->addLayout(edits);

  auto* right = new QVBoxLayout;
  auto* remove_au = new LinkLabel(panel);
  binder.bind(remove_au, m.Label26);
  remove_au->setCursor(Qt::PointingHandCursor);
  remove_au->clicked = [this] { handle([this] { m.Label26Click(); }); };
  right->addWidget(remove_au);
  right->addStretch();
  row->addLayout(right);
  row->addStretch();
  // The relisting controls on a line of their own.
  auto* relist_row = new QHBoxLayout;
  relist_row->addWidget(build_timing_panel(panel));
  relist_row->addStretch();
  rows->addLayout(relist_row);
  return panel;
}

QWidget* TForm5View::build_bottom_panel() {
  auto* panel = new QWidget(this);
  binder.bind(panel, m.XiPanel2);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  for (auto [button, handler] : std::initializer_list<std::pair<Button*, std::function<void()>>>{
           {&m.xb1, [this] { m.xb1Click(); }}, {&m.xb2, [this] { m.xb2Click(); }}, {&m.xb3, [this] {
                                                                                      m.xb3Click();
                                                                                    }}}) {
    auto* w = new QPushButton(panel);
    binder.bind(w, *button);
    on_click(w, handler);
    row->addWidget(w);
  }
  row->addStretch();
  return panel;
}

QWidget* TForm5View::build_price_panel(QWidget* parent) {
  auto* panel = new QGroupBox(parent);
  binder.bind(panel, m.alennus);
  panel->setAutoFillBackground(true);
  auto* g = new QGridLayout(panel);
  auto* kind = new QComboBox(panel);
  binder.bind(kind, m.muutostyyppi);
  auto* ap_label = new QLabel(panel);
  binder.bind(ap_label, m.ap_label);
  auto* ap = small_edit(panel, 6);
  binder.bind(ap, m.ap);
  auto* unit = new QLabel(panel);
  binder.bind(unit, m.ap_unit);
  auto* min_label = new QLabel(panel);
  binder.bind(min_label, m.amin_label);
  auto* amin = small_edit(panel, 6);
  binder.bind(amin, m.amin);
  auto* max_label = new QLabel(panel);
  binder.bind(max_label, m.amax_label);
  auto* amax = small_edit(panel, 6);
  binder.bind(amax, m.amax);
  auto* word_check = new QCheckBox(panel);
  binder.bind(word_check, m.ale);
  auto* word_mode = new QComboBox(panel);
  binder.bind(word_mode, m.Combobox_ale);
  auto* word = small_edit(panel, 10);
  binder.bind(word, m.Edit3);
  for (QLineEdit* e : {ap, amin, amax, word}) {
    // Any of the four fields ending its edit runs one shared validation.
    connect(e, &QLineEdit::editingFinished, [this] { handle([this] { m.validate(); }); });
  }
  auto* apply = new QPushButton(panel);
  binder.bind(apply, m.XiButton7);
  on_click(apply, [this] { m.XiButton7Click(); });
  auto* cancel = new QPushButton(panel);
  binder.bind(cancel, m.XiButton8);
  on_click(cancel, [this] { m.XiButton8Click(); });
  g->addWidget(kind, 0, 0);
  g->addWidget(ap_label, 0, 1);
  g->addWidget(ap, 0, 2);
  g->addWidget(unit, 0, 3);
  g->addWidget(min_label, 1, 0, 1, 2);
  g->addWidget(amin, 1, 2);
  g->addWidget(max_label, 2, 0, 1, 2);
  g->addWidget(amax, 2, 2);
  g->addWidget(word_check, 3, 0);
  g->addWidget(word_mode, 3, 1, 1, 2);
  g->addWidget(word, 3, 3);
  g->addWidget(apply, 4, 0, 1, 2);
  g->addWidget(cancel, 4, 2, 1, 2);
  panel->adjustSize();
  return panel;
}

void TForm5View::wire_grid() {
  // [=, this] copies c and r into the deferred call.
  grid_->select_cell = [this](int c, int r) { handle([=, this] { m.sgSelectCell(c, r); }); };
  grid_->mouse_down = [this](int c, int r, bool right, bool shift) {
    handle([=, this] {
      m.sgMouseDown(c, r, right ? TForm5::MouseButton::Right : TForm5::MouseButton::Left, shift);
    });
    // Returns true for left clicks and for right clicks in col::Valitse, and false for any other
    // right click.
    return !right || c == col::Valitse;
  };
  grid_->mouse_up = [this] { handle([this] { m.sgMouseUp(); }); };
  grid_->double_click = [this](int c, int r) {
    bool used = false;
    // used carries sgDblClick's answer back as the grid's return value.
    handle([&] { used = m.sgDblClick(c, r); });
    return used;
  };
  grid_->edit_started = [this](int c, int r) { m.sgGetEditText(c, r); };
  grid_->table()->editable = [this](int c, int r) { return m.sgCanEdit(c, r); };
  grid_->key_down = [this](QKeyEvent* e) {
    using K = TForm5::GridKey;
    // Ctrl+Space maps to nothing and returns false, as does any unlisted key, leaving that key to
    // the grid.
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    std::optional<K> key;
    if (e->key() == Qt::Key_Delete)
      key = K::Delete;
    else if (e->key() == Qt::Key_Space && !ctrl)
      key = K::Space;
    else if (e->key() == Qt::Key_F3)
      key = K::F3;
    else if (ctrl && e->key() == Qt::Key_F)
      key = K::CtrlF;
    else if (ctrl && e->key() == Qt::Key_E)
      key = K::CtrlE;
    if (!key) return false;
    handle([this, k = *key] { m.sgKeyDown(k); });
    return true;
  };
}

void TForm5View::build_popup() {
  popup_ = new QMenu(this);
  auto add = [this](MenuItem& item, std::function<void()> handler) {
    QAction* a = popup_->addAction(qs(item.caption));
    binder.bind(a, item);
    // Limits each action's shortcut to when the menu has focus, so it does not also act as a
    // window-wide shortcut.
    a->setShortcutContext(Qt::WidgetShortcut);
    on_trigger(a, std::move(handler));
  };
  add(m.Muokkaakohdetta1, [this] { m.XiButton1Click(); });
  add(m.Poistakohde1, [this] { m.Poistarivi1Click(); });
  // The search entries reuse the grid key paths, so they behave like Ctrl+F and F3.
  add(m.Etsi1, [this] { m.sgKeyDown(TForm5::GridKey::CtrlF); });
  add(m.Etsiseuraava1, [this] { m.sgKeyDown(TForm5::GridKey::F3); });
}

void TForm5View::refresh() {
  FormView::refresh();
  if (const QString t = qs(m.progress.caption); progress_title_->text() != t)
    progress_title_->setText(t);
  // When idle, every refresh redraws the grid; while busy, redraws are at least 250 ms apart. For
  // example, refreshes at 100, 200 and 300 ms after the last redraw give only one redraw, at 300
  // ms.
  if (!m.busy || last_grid_refresh_.elapsed() >= grid_refresh_ms) {
    grid_->refresh();
    last_grid_refresh_.restart();
  }
  // Override cursors stack, so one is pushed or popped only when hourglass changes.
  if (m.hourglass != cursor_overridden_) {
    if (m.hourglass)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
    cursor_overridden_ = m.hourglass;
  }
  // Centred the same way as the start-time panel.
  if (price_panel_->isVisible()) {
    price_panel_->adjustSize();
    QWidget* c = centralWidget();
    price_panel_->move((c->width() - price_panel_->width()) / 2,
                       (c->height() - price_panel_->height()) / 2);
    price_panel_->raise();
  }
  place_start_panel();
  if (m.popup_requested) {
    // Cleared first so that one request opens one menu.
    m.popup_requested = false;
    const QPoint at = QCursor::pos();
    // The cursor position is taken now, and the zero-delay timer opens the menu from the event
    // loop after the current handler has returned.
    QTimer::singleShot(0, popup_, [this, at] { popup_->popup(at); });
  }
}
