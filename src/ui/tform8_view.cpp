/*
 * Builds the TForm8 list window: a menu bar, a top row of search fields, a grid over m.sg2, and a
 * bottom row of notes, totals and buttons. Two raised frames (messages and printing), a progress
 * overlay, a popup calendar and a context menu float over the main area. Widgets are bound to
 * model state through the binder, and user actions become model calls, mostly through handle.
 * refresh first runs the base refresh, then updates the grid and keeps the floating frames
 * centred. It creates the sales chart the first time the model shows it, and opens or closes the
 * calendar and popup menu according to model flags.
 */
#include "ui/tform8_view.h"

#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/column_chooser.h"
#include "ui/progress_overlay.h"
#include "ui/qt_text.h"
#include "ui/sales_chart_view.h"

namespace {
// The caption is set once from the item when the action is created; the binder then keeps the
// action in step with the item.
QAction* add_item(QMenu* menu, Binder& binder, MenuItem& item) {
  QAction* a = menu->addAction(qs(item.caption));
  binder.bind(a, item);
  return a;
}

// The auto-filled background makes these frames paint over the grid they float above, instead of
// letting it show through.
QFrame* panel_frame(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFrameStyle(QFrame::Panel | QFrame::Raised);
  f->setLineWidth(2);
  f->setAutoFillBackground(true);
  return f;
}
}  // namespace

TForm8View::TForm8View(TForm8& model, ViewHub& hub) : FormView(model, hub), m(model) {
  build_menus();
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(build_top(central));
  grid_ = new GridView(m.sg2, central);
  // The grid asks the model for each cell's style by column and row.
  grid_->table()->style = [this](int c, int r) { return m.sg2DrawCell(c, r); };
  // Cells are never edited in place; every change goes through the model's handlers below.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wire_grid();
  layout->addWidget(grid_, 1);
  layout->addWidget(build_bottom(central));
  // The two frames are not added to the layout. They float over the central widget, and refresh
  // positions them.
  messages_ = build_messages(central);
  printing_ = build_printing(central);
  progress_ =
      new ProgressOverlay(central, binder, m.progress, m.progresstitle, m.prog, m.progressstop);
  on_click(progress_->stop_button(), [this] { m.progressstopClick(); });

  calendar_ = new QCalendarWidget(this);
  // Qt::Popup makes the calendar its own popup window that closes on an outside click. The event
  // filter catches that Hide event so the model's flag is cleared.
  calendar_->setWindowFlags(Qt::Popup);
  calendar_->setFirstDayOfWeek(Qt::Monday);
  calendar_->setGridVisible(true);
  connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
    // The picked day is turned into the model's date value through encode_datetime from year,
    // month and day.
    handle([this, d] { m.MonthCalendar1Select(encode_datetime({d.year(), d.month(), d.day()})); });
  });
  calendar_->installEventFilter(this);
  // Enter (and a double click) picks the highlighted day, as a click does.
  connect(calendar_, &QCalendarWidget::activated, this, [this](QDate d) {
    handle([this, d] { m.MonthCalendar1Select(encode_datetime({d.year(), d.month(), d.day()})); });
  });

  popup_ = new QMenu(this);
  on_trigger(add_item(popup_, binder, m.Poistakohdelistasta1), [this] { m.delete_row(); });
  on_trigger(add_item(popup_, binder, m.Rivileikepoydalle1), [this] { m.copy_rows(); });
  setCentralWidget(central);
  resize(1000, 640);
}

TForm8View::~TForm8View() {
  // Event filters are dropped first, so events raised while the popup, calendar and central widget
  // are torn down no longer reach eventFilter and the model.
  remove_event_filters();
  delete popup_;
  delete calendar_;
  // takeCentralWidget releases the main window's ownership. Deleting it here destroys the grid and
  // panels while this object's members are still intact.
  delete takeCentralWidget();
}

void TForm8View::build_menus() {
  QMenuBar* bar = menuBar();
  // The menu title is left empty; the menu is bound to m.Tiedosto1 next.
  QMenu* file = bar->addMenu("");
  binder.bind(file, m.Tiedosto1);
  on_trigger(add_item(file, binder, m.Avaalista1), [this] { m.avaalistaClick(false); });
  // This entry runs the same handler as Avaalista1 with true instead of false.
  on_trigger(add_item(file, binder, m.lisaa), [this] { m.avaalistaClick(true); });
  on_trigger(add_item(file, binder, m.allennalista1), [this] { m.tallennalistaClick(); });
  on_trigger(add_item(file, binder, m.Tyhjennlista), [this] { m.XiButton5Click(); });
  file->addSeparator();
  on_trigger(add_item(file, binder, m.Sulje1), [this] { m.Close(); });
  QMenu* actions = bar->addMenu("");
  binder.bind(actions, m.Muokkaa1);
  on_trigger(add_item(actions, binder, m.Poistarivi), [this] { m.delete_row(); });
  on_trigger(add_item(actions, binder, m.Kopioirivileikepydlle1), [this] { m.copy_rows(); });
  actions->addSeparator();
  on_trigger(add_item(actions, binder, m.Viestinmuotoilu1), [this] { m.viestinmuotoiluClick(); });
  on_trigger(add_item(actions, binder, m.Kopioiviesti), [this] { m.viestilClick(); });
  on_trigger(add_item(actions, binder, m.Kopioiosoite), [this] { m.osoitelClick(); });
  on_trigger(add_item(actions, binder, m.ulosta1), [this] { m.TulostusClick(); });
}

QWidget* TForm8View::build_top(QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  // The width fits `chars` digit-zero widths plus 14 pixels. For example, with a 7-pixel '0', five
  // chars give 49+14 = 63 pixels.
  auto small_edit = [&](Edit& e, int chars) {
    auto* w = new QLineEdit(panel);
    w->setFixedWidth(w->fontMetrics().horizontalAdvance('0') * chars + 14);
    binder.bind(w, e);
    return w;
  };
  auto label = [&](Label& l) {
    auto* w = new QLabel(panel);
    binder.bind(w, l);
    row->addWidget(w);
    return w;
  };
  // activated is emitted only for a user choice, so no refreshing() check is needed. After the
  // handler runs, focus returns to the grid.
  auto combo = [&](ComboBox& c, std::function<void()> handler) {
    auto* w = new QComboBox(panel);
    binder.bind(w, c);
    connect(w, &QComboBox::activated, this, [this, handler](int) {
      handle(handler);
      grid_->setFocus();
    });
    return w;
  };
  label(m.Edit1_label);
  auto* start = small_edit(m.Edit1, 5);
  connect(start, &QLineEdit::editingFinished, this, [this] { handle([this] { m.Edit1Exit(); }); });
  row->addWidget(start);
  label(m.Edit2_label);
  auto* count = small_edit(m.Edit2, 4);
  connect(count, &QLineEdit::editingFinished, this, [this] { handle([this] { m.Edit2Exit(); }); });
  // Enter in the count field starts the search. Enter also ends editing, so both Edit2Exit and
  // suoritahakuClick run.
  connect(count, &QLineEdit::returnPressed, this,
          [this] { handle([this] { m.suoritahakuClick(); }); });
  row->addWidget(count);
  auto* fetch = new QPushButton(panel);
  binder.bind(fetch, m.suoritahaku);
  on_click(fetch, [this] { m.suoritahakuClick(); });
  row->addWidget(fetch);
  row->addWidget(combo(m.hakutapa, [this] { m.hakutapaChange(); }));
  row->addSpacing(8);
  label(m.ComboBox1_label);
  row->addWidget(combo(m.ComboBox1, [this] { m.upda(); }));
  label(m.range_label);
  // Three combos form the start of a range and the three after the "-" form its end. Each change
  // calls m.upda.
  for (ComboBox* c : {&m.ComboBox2, &m.ComboBox3, &m.ComboBox4})
    row->addWidget(combo(*c, [this] { m.upda(); }));
  row->addWidget(new QLabel("-", panel));
  for (ComboBox* c : {&m.ComboBox5, &m.ComboBox6, &m.ComboBox7})
    row->addWidget(combo(*c, [this] { m.upda(); }));
  row->addSpacing(8);
  row->addWidget(combo(m.huutaja, [this] { m.huutajaChange(); }));
  // The totals come with a fetch: their room is kept from the start, so the window does not
  // widen when they do.
  QLabel* totals = label(m.Label5);
  totals->setMinimumWidth(totals->fontMetrics().horizontalAdvance("9999kpl yht. 99999.99\u20ac"));
  row->addStretch();
  return panel;
}

QWidget* TForm8View::build_bottom(QWidget* parent) {
  auto* panel = new QWidget(parent);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  auto* contact = new QPlainTextEdit(panel);
  contact->setFixedSize(230, 92);
  contact->setAccessibleName(qs("Yhteystiedot"));
  binder.bind(contact, m.Memo1);
  note_ = new QPlainTextEdit(panel);
  note_->setFixedSize(260, 92);
  note_->setToolTip(qs("T\xe4h\xe4n voi kirjoittaa lis\xe4tietoja.."));
  binder.bind(note_, m.Memo4);
  // note_ is watched so focus in and out become Memo4Enter and Memo4Exit in eventFilter.
  note_->installEventFilter(this);
  row->addWidget(contact);
  row->addWidget(note_);

  auto* totals = new QGridLayout;
  int r = 0;
  // Two caption/value pairs form a small grid, with each value shown in bold.
  for (auto [caption, value] :
       {std::pair{&m.Label1_caption, &m.Label1}, std::pair{&m.Label2_caption, &m.Label2}}) {
    auto* c = new QLabel(panel);
    binder.bind(c, *caption);
    auto* v = new QLabel(panel);
    binder.bind(v, *value);
    QFont bold = v->font();
    bold.setBold(true);
    v->setFont(bold);
    totals->addWidget(c, r, 0);
    totals->addWidget(v, r, 1);
    ++r;
  }
  row->addLayout(totals);

  auto* buttons = new QGridLayout;
  // XiButton9 has no handler, so it is bound but gets no click connection.
  const std::pair<Button*, std::function<void()>> all[] = {
      {&m.XiButton2, [this] { m.avaalistaClick(false); }},
      {&m.tallennalista, [this] { m.tallennalistaClick(); }},
      {&m.XiButton5, [this] { m.XiButton5Click(); }},
      {&m.viestinmuotoilu, [this] { m.viestinmuotoiluClick(); }},
      {&m.viestil, [this] { m.viestilClick(); }},
      {&m.osoitel, [this] { m.osoitelClick(); }},
      {&m.Tulostus, [this] { m.TulostusClick(); }},
      {&m.kaavio, [this] { m.kaavioClick(); }},
      {&m.XiButton9, nullptr},
  };
  int k = 0;
  for (const auto& [b, handler] : all) {
    auto* w = new QPushButton(panel);
    binder.bind(w, *b);
    if (handler) on_click(w, handler);
    if (b == &m.kaavio) w->setToolTip(qs(m.kaavio_hint));
    // Buttons fill two rows column by column. For example, the ninth (k=8) lands at row 0, column
    // 4.
    buttons->addWidget(w, k % 2, k / 2);
    ++k;
  }
  row->addLayout(buttons);
  row->addStretch();
  return panel;
}

QFrame* TForm8View::build_messages(QWidget* parent) {
  QFrame* f = panel_frame(parent);
  // The cast picks the QWidget overload of bind for the frame.
  binder.bind(static_cast<QWidget*>(f), m.XiPanel4);
  auto* layout = new QVBoxLayout(f);
  // The title text is read once from m.XiPanel4.caption when the frame is built; it is not bound.
  auto* title = new QLabel(qs(m.XiPanel4.caption), f);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  auto* body = new QHBoxLayout;
  auto* tabs = new QTabWidget(f);
  // Each of the four memos gets its own tab. The tab widget is bound to m.PageControl1 only after
  // all four exist.
  for (Memo* memo : {&m.myyd1, &m.myyd2, &m.osto1, &m.osto2}) {
    auto* e = new QPlainTextEdit(tabs);
    binder.bind(e, *memo);
    tabs->addTab(e, "");
  }
  binder.bind(tabs, m.PageControl1);
  body->addWidget(tabs, 1);
  auto* side = new QGridLayout;
  auto add = [&](Label& l, QWidget* w, int row) {
    auto* c = new QLabel(f);
    binder.bind(c, l);
    side->addWidget(c, row, 0);
    side->addWidget(w, row, 1);
  };
  auto* postage = new QLineEdit(f);
  binder.bind(postage, m.Edit3);
  connect(postage, &QLineEdit::editingFinished, this,
          [this] { handle([this] { m.Edit3Exit(); }); });
  auto* account = new QLineEdit(f);
  binder.bind(account, m.Edit5);
  auto* currency = new QComboBox(f);
  binder.bind(currency, m.valuutta);
  add(m.Edit3_label, postage, 0);
  add(m.Edit5_label, account, 1);
  add(m.valuutta_label, currency, 2);
  auto* legend = new QLabel(f);
  binder.bind(legend, m.legend);
  side->addWidget(legend, 3, 0, 1, 2);
  body->addLayout(side);
  layout->addLayout(body);
  auto* buttons = new QHBoxLayout;
  auto* restore = new QPushButton(f);
  binder.bind(restore, m.XiButton11);
  on_click(restore, [this] { m.XiButton11Click(); });
  auto* close = new QPushButton(f);
  binder.bind(close, m.XiButton12);
  on_click(close, [this] { m.XiButton12Click(); });
  buttons->addWidget(restore);
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  // With no parent layout, the frame needs an explicit starting size.
  f->resize(720, 330);
  return f;
}

QFrame* TForm8View::build_printing(QWidget* parent) {
  QFrame* f = panel_frame(parent);
  binder.bind(static_cast<QWidget*>(f), m.tallennus);
  auto* layout = new QVBoxLayout(f);
  auto* caption = new QLabel(f);
  binder.bind(caption, m.tallennus_label);
  layout->addWidget(caption);
  chooser_ = column_chooser_table(3, f);
  // cellPressed gives row then column, while the model takes column then row, hence the swap.
  connect(chooser_, &QTableWidget::cellPressed, this,
          [this](int r, int c) { handle([=, this] { m.sg4MouseDown(c, r); }); });
  layout->addWidget(chooser_);
  const std::pair<Button*, std::function<void()>> all[] = {
      {&m.XiButton1, [this] { m.XiButton1Click(); }},
      {&m.XiButton6, [this] { m.XiButton6Click(); }},
      {&m.XiButton4, [this] { m.XiButton4Click(); }},
  };
  for (const auto& [b, handler] : all) {
    auto* w = new QPushButton(f);
    binder.bind(w, *b);
    if (b == &m.XiButton6) w->setToolTip(qs(m.XiButton6_hint));
    if (b == &m.XiButton4) w->setToolTip(qs(m.XiButton4_hint));
    // Every entry here has a handler, so every button gets a click connection.
    on_click(w, handler);
    layout->addWidget(w);
  }
  auto* own = new QPlainTextEdit(f);
  own->setToolTip(qs("Kirjoita t\xe4h\xe4n oma osoitteesi."));
  own->setFixedHeight(70);
  binder.bind(own, m.omaosoite);
  layout->addWidget(own);
  auto* close = new QPushButton(f);
  binder.bind(close, m.XiButton10);
  on_click(close, [this] { m.XiButton10Click(); });
  layout->addWidget(close, 0, Qt::AlignRight);
  // Like the messages frame, this one floats and needs its own size.
  f->resize(430, 330);
  return f;
}

void TForm8View::wire_grid() {
  // Selecting a cell is reported to the model as a column and row.
  grid_->select_cell = [this](int c, int r) { handle([=, this] { m.sg2SelectCell(c, r); }); };
  grid_->mouse_down = [this](int c, int r, bool right, bool shift) {
    handle([=, this] {
      m.sg2MouseDown(c, r, right ? TForm8::MouseButton::Right : TForm8::MouseButton::Left, shift);
    });
    // The press is reported to the model for every row. The grid gets true only for rows below row
    // 0.
    return r > 0;
  };
  grid_->double_click = [this](int c, int r) {
    handle([=, this] { m.sg2DblClick(c, r); });
    // A double click always returns true once it has been passed to the model.
    return true;
  };
  // Only Delete, Ctrl+X and Ctrl+C are mapped. Any other key returns false without reaching the
  // model.
  grid_->key_down = [this](QKeyEvent* e) {
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    std::optional<TForm8::GridKey> key;
    if (e->key() == Qt::Key_Delete)
      key = TForm8::GridKey::Delete;
    else if (ctrl && e->key() == Qt::Key_X)
      key = TForm8::GridKey::CtrlX;
    else if (ctrl && e->key() == Qt::Key_C)
      key = TForm8::GridKey::CtrlC;
    if (!key) return false;
    handle([this, k = *key] { m.sg2KeyDown(k); });
    return true;
  };
}

bool TForm8View::eventFilter(QObject* watched, QEvent* event) {
  if (watched == note_ && event->type() == QEvent::FocusIn)
    handle([this] { m.Memo4Enter(); });
  else if (watched == note_ && event->type() == QEvent::FocusOut)
    handle([this] { m.Memo4Exit(); });
  else if (watched == calendar_ && event->type() == QEvent::Hide && m.MonthCalendar1.visible)
    handle([this] { m.MonthCalendar1.visible = false; });
  // The event is always passed on to the base, so this filter only observes and never consumes
  // events.
  return FormView::eventFilter(watched, event);
}

// Frames are centred in the window, lifted by above_middle: 20 for the messages frame and 0 for
// printing.
void TForm8View::place(QWidget* panel, int above_middle) { keep_centred(panel, above_middle); }

void TForm8View::refresh() {
  FormView::refresh();
  grid_->refresh();
  place(messages_, 20);
  place(printing_, 0);
  progress_->place();
  // The chart is created lazily the first time the model shows it and kept afterwards; it is
  // refreshed every time.
  if (m.chart.visible && !chart_) chart_ = new SalesChartView(m, hub, this);
  if (chart_) chart_->refresh();
  show_chooser_cells(chooser_, 3, [this](int c, int r) { return m.sg4DrawCell(c, r); });
  // The calendar reacts only on a change of state. When shown, it takes the model's date and opens
  // at the mouse pointer.
  if (m.MonthCalendar1.visible && !calendar_->isVisible()) {
    const CalendarFields d = decode_datetime(m.MonthCalendar1.date);
    calendar_->setSelectedDate(QDate(d.year, d.month, d.day));
    calendar_->move(QCursor::pos());
    calendar_->show();
  } else if (!m.MonthCalendar1.visible && calendar_->isVisible()) {
    calendar_->hide();
  }
  if (m.popup_requested) {
    // The request is cleared before scheduling, so a second refresh does not open the menu twice.
    m.popup_requested = false;
    const QPoint at = QCursor::pos();
    // The cursor position is taken now, but the menu opens from the event loop after the current
    // refresh and event have finished.
    QTimer::singleShot(0, popup_, [this, at] { popup_->popup(at); });
  }
}
