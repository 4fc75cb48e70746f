/*
 * Builds the main window's widgets from the TForm1 model. The constructor lays out the menus, then
 * a top panel of sorting and time controls, then the queue grid with its popup menu, then a bottom
 * panel of list, login and work buttons, and finally adds the progress and busy panels. Each
 * widget is tied to its model object through the binder, and each menu pick, click, key or grid
 * event is forwarded to a TForm1 method. The start-time widgets are handed on to wire_start_time.
 * refresh brings the widgets, grid, sort indicator and overlays in line with the model, and opens
 * the popup when the model has asked for it.
 */
#include "ui/main_window_view.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "listing/sort_grid.h"
#include "ui/main_window_busy.h"
#include "ui/main_window_progress.h"
#include "ui/main_window_starttime.h"
#include "ui/qt_text.h"

namespace {
// Adds an action captioned from the model item and binds it to that item, returning the action so
// the caller can attach its trigger handler.
QAction* add_item(QMenu* menu, Binder& binder, MenuItem& item) {
  QAction* a = menu->addAction(qs(item.caption));
  binder.bind(a, item);
  return a;
}

// The width fits the given count of digits plus 14 pixels for frame and margins: with a '0' 7
// pixels wide, 2 chars gives 7*2+14 = 28 pixels.
QLineEdit* small_edit(QWidget* parent, int chars) {
  auto* e = new QLineEdit(parent);
  e->setFixedWidth(e->fontMetrics().horizontalAdvance('0') * chars + 14);
  return e;
}
}  // namespace

// build_top_panel runs before grid_ exists, which works because its sort combo reads grid_ only
// when activated, by which time the grid has been made. wire_grid needs grid_, so it must follow
// the GridView's creation.
MainWindowView::MainWindowView(TForm1& model, ViewHub& hub) : FormView(model, hub), m(model) {
  build_menus();
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(build_top_panel());
  grid_ = new GridView(m.sg, central);
  // The look of each cell is asked of the model by column and row.
  grid_->table()->style = [this](int c, int r) { return m.sgDrawCell(c, r); };
  wire_grid();
  build_popup();
  layout->addWidget(grid_, 1);
  layout->addWidget(build_bottom_panel());
  progress_ = new ProgressPanel(m, hub, binder, central);
  setCentralWidget(central);
  busy_ = build_busy_panel(m, hub, binder, this);
  resize(1000, 640);
}

// The widgets go while this view is still whole: their hooks call into it.
MainWindowView::~MainWindowView() {
  // popup_ is a child of this but has no place in any layout, so it is deleted on its own;
  // takeCentralWidget hands back the central widget so it can be deleted here too.
  delete popup_;
  delete takeCentralWidget();
}

void MainWindowView::build_menus() {
  QMenuBar* bar = menuBar();
  // Menus are created with empty titles; the binder ties each one to its model item.
  QMenu* file = bar->addMenu("");
  binder.bind(file, m.Tiedosto1);
  on_trigger(add_item(file, binder, m.Avaalista1), [this] { m.avaalistaClick(); });
  on_trigger(add_item(file, binder, m.allennalista1), [this] { m.tallennalistaClick(); });
  file->addSeparator();
  on_trigger(add_item(file, binder, m.Lopeta1), [this] { m.Lopeta1Click(); });

  QMenu* actions = bar->addMenu("");
  binder.bind(actions, m.Toiminnot1);
  on_trigger(add_item(actions, binder, m.Tyhjennalista1), [this] { m.tyhjennalistaClick(); });
  on_trigger(add_item(actions, binder, m.Kopioitamakohde1), [this] { m.Kopioitamakohde(); });
  on_trigger(add_item(actions, binder, m.Kopioivalitut1), [this] { m.Kopioivalitut(); });
  on_trigger(add_item(actions, binder, m.Liita1), [this] { m.Liita(); });
  on_trigger(add_item(actions, binder, m.Poistatamakohde1), [this] { m.Poistatamakohde(); });
  on_trigger(add_item(actions, binder, m.Poistavalitut1), [this] { m.Poistavalitut(); });
  on_trigger(add_item(actions, binder, m.Etsihakusanalla1), [this] { m.Etsihakusanalla(); });
  on_trigger(add_item(actions, binder, m.Etsiseuraava1), [this] { m.Etsiseuraava(); });
  actions->addSeparator();
  on_trigger(add_item(actions, binder, m.Kumoaryhmamuokkaus1),
             [this] { m.KumoaryhmamuokkausClick(); });

  QMenu* settings = bar->addMenu("");
  binder.bind(settings, m.Asetukset1);
  // page counts the settings items in list order, so Yleisetasetukset1 opens page 0 and Logo1
  // opens page 4.
  int page = 0;
  for (MenuItem* i :
       {&m.Yleisetasetukset1, &m.Kayttaja1, &m.Kavijalaskuri1, &m.Lisakuvat1, &m.Logo1}) {
    on_trigger(add_item(settings, binder, *i), [this, page] { m.asetuksetClick(page); });
    ++page;
  }

  QMenu* help = bar->addMenu("");
  binder.bind(help, m.Ohje1);
  // The item's own address is captured, so linkClick learns which entry was chosen.
  for (MenuItem* i : {&m.tiedot, &m.muutokset, &m.palaute})
    on_trigger(add_item(help, binder, *i), [this, i] { m.linkClick(*i); });
  help->addSeparator();
  QMenu* tools = help->addMenu("");
  binder.bind(tools, m.Tyokalut1);
  for (MenuItem* i : {&m.tuplat, &m.poistakuvia, &m.editori})
    on_trigger(add_item(tools, binder, *i), [this, i] { m.linkClick(*i); });
  QMenu* links = help->addMenu("");
  binder.bind(links, m.Linkkeja1);
  for (MenuItem* i : {&m.Postinhinnat, &m.Postinseuranta, &m.Matkahuolto})
    on_trigger(add_item(links, binder, *i), [this, i] { m.linkClick(*i); });
  help->addSeparator();
  on_trigger(add_item(help, binder, m.tarkistaversio), [this] { m.tarkistaversioClick(); });
  on_trigger(add_item(help, binder, m.Luopikakuvake), [this] { m.LuopikakuvakeClick(); });
  on_trigger(add_item(help, binder, m.naytalogi), [this] { m.naytalogiClick(); });
  on_trigger(add_item(help, binder, m.Versio1), [this] { m.Versio1Click(); });
}

// From left to right the top panel holds the create and edit buttons with the sort choice, the
// mode group, the closing-time grid, the start-time group and the relist box.
QWidget* MainWindowView::build_top_panel() {
  auto* panel = new QWidget(this);
  binder.bind(panel, m.XiPanel1);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);

  auto* left = new QVBoxLayout;
  auto* create = new QPushButton(panel);
  binder.bind(create, m.XiButton1);
  on_click(create, [this] { m.XiButton1Click(); });
  auto* edit = new QPushButton(panel);
  binder.bind(edit, m.XiButton2);
  on_click(edit, [this] { m.XiButton2Click(); });
  left->addWidget(create);
  left->addWidget(edit);
  auto* sort_label = new QLabel(panel);
  binder.bind(sort_label, m.jarjestys_label);
  auto* sort = new QComboBox(panel);
  binder.bind(sort, m.jarjestys);
  // activated fires only when a user makes a choice, not when the index is set in code; focus then
  // goes back to the grid.
  connect(sort, &QComboBox::activated, [this](int) {
    handle([this] { m.jarjestysChange(); });
    grid_->setFocus();
  });
  left->addWidget(sort_label);
  left->addWidget(sort);
  row->addLayout(left);

  auto* mode = new QGroupBox(panel);
  binder.bind(mode, m.ilmoitustapa);
  row->addWidget(mode);

  auto* times = new QGridLayout;
  auto* closing = new QComboBox(panel);
  binder.bind(closing, m.Cb);
  auto* hour = small_edit(panel, 2);
  binder.bind(hour, m.e1);
  auto* minute = small_edit(panel, 2);
  binder.bind(minute, m.e2);
  // The hour and minute fields share one label; each says which part it is.
  hour->setAccessibleName(qs("P\xe4\xe4ttyy, tunnit"));
  minute->setAccessibleName(qs("P\xe4\xe4ttyy, minuutit"));
  auto* interval = small_edit(panel, 3);
  binder.bind(interval, m.e3);
  auto* days = small_edit(panel, 6);
  binder.bind(days, m.baika);
  times->addWidget(new QLabel("P\u00e4\u00e4ttyy:", panel), 0, 0);
  times->addWidget(closing, 0, 1);
  times->addWidget(hour, 0, 2);
  times->addWidget(new QLabel(":", panel), 0, 3);
  times->addWidget(minute, 0, 4);
  times->addWidget(new QLabel("V\u00e4li\u00e4:", panel), 1, 0);
  auto* interval_row = new QHBoxLayout;
  interval_row->addWidget(interval);
  interval_row->addWidget(new QLabel("s", panel));
  interval_row->addStretch();
  times->addLayout(interval_row, 1, 1);
  times->addWidget(new QLabel("Aukiolo (vrk):", panel), 2, 0);
  times->addWidget(days, 2, 1);
  auto* start_link = new QLabel(panel);
  binder.bind(start_link, m.alkamisaikalinkki);
  // The start-time link spans the label and field columns of row 3.
  times->addWidget(start_link, 3, 0, 1, 2);
  row->addLayout(times);

  auto* start = new QGroupBox(panel);
  binder.bind(start, m.alkamisaika);
  auto* start_layout = new QHBoxLayout(start);
  auto* start_day = new QComboBox(start);
  binder.bind(start_day, m.cb2);
  auto* start_hour = small_edit(start, 2);
  binder.bind(start_hour, m.e4);
  auto* start_minute = small_edit(start, 2);
  binder.bind(start_minute, m.e5);
  start_hour->setAccessibleName(qs("Alkaa, tunnit"));
  start_minute->setAccessibleName(qs("Alkaa, minuutit"));
  auto* set = new QPushButton(start);
  binder.bind(set, m.XiButton3);
  auto* cancel = new QPushButton(start);
  binder.bind(cancel, m.XiButton5);
  for (QWidget* w :
       std::initializer_list<QWidget*>{start_day, start_hour, start_minute, set, cancel})
    start_layout->addWidget(w);
  row->addWidget(start);

  // The braces fill StartTimeWidgets by position, so their order must match the struct's fields;
  // the start-day combo is not among them.
  wire_start_time(m, hub,
                  {mode, closing, hour, minute, interval, days, start_hour, start_minute,
                   start_link, set, cancel});

  auto* relist = new QCheckBox(panel);
  binder.bind(relist, m.vku);
  row->addWidget(relist);
  row->addStretch();
  return panel;
}

// The bottom panel has two rows: the list buttons followed by the login fields, then the work
// buttons.
QWidget* MainWindowView::build_bottom_panel() {
  auto* panel = new QWidget(this);
  binder.bind(panel, m.XiPanel2);
  auto* rows = new QVBoxLayout(panel);
  rows->setContentsMargins(0, 0, 0, 0);

  auto* lists = new QHBoxLayout;
  // The loop binds the three list buttons alike and picks each click handler by comparing the
  // button's address.
  for (Button* b : {&m.avaalista, &m.tallennalista, &m.tyhjennalista}) {
    auto* w = new QPushButton(panel);
    binder.bind(w, *b);
    lists->addWidget(w);
    if (b == &m.avaalista) on_click(w, [this] { m.avaalistaClick(); });
    if (b == &m.tallennalista) on_click(w, [this] { m.tallennalistaClick(); });
    if (b == &m.tyhjennalista) on_click(w, [this] { m.tyhjennalistaClick(); });
  }
  lists->addSpacing(16);
  auto* user_label = new QLabel(panel);
  binder.bind(user_label, m.userid_label);
  auto* user = new QLineEdit(panel);
  binder.bind(user, m.userid);
  auto* password_label = new QLabel(panel);
  binder.bind(password_label, m.password_label);
  auto* password = new QLineEdit(panel);
  password->setEchoMode(QLineEdit::Password);
  binder.bind(password, m.password);
  auto* save = new QCheckBox(panel);
  binder.bind(save, m.savepw);
  auto* log_in = new QPushButton(panel);
  binder.bind(log_in, m.Log_in);
  auto* log_out = new QPushButton(panel);
  binder.bind(log_out, m.Log_out);
  on_click(log_in, [this] { m.kirjaudu(); });
  on_click(log_out, [this] { m.kirjauduulos(&m.Log_out); });
  // Pressing Enter in the password field logs in, just as the button does.
  connect(password, &QLineEdit::returnPressed, this, [this] { handle([this] { m.kirjaudu(); }); });
  auto* status = new QLabel(panel);
  binder.bind(status, m.kirjautuminen);
  for (QWidget* w : std::initializer_list<QWidget*>{user_label, user, password_label, password,
                                                    save, log_in, log_out, status})
    lists->addWidget(w);
  lists->addStretch();
  rows->addLayout(lists);

  auto* work = new QHBoxLayout;
  // An empty handler leaves the button bound but without a click hook; every call below passes
  // one.
  auto add_work = [&](Button& b, std::function<void()> handler) {
    auto* w = new QPushButton(panel);
    binder.bind(w, b);
    if (handler) on_click(w, std::move(handler));
    work->addWidget(w);
  };
  add_work(m.ilmoitakohteet, [this] { m.ilmoitakohteetClick(); });
  add_work(m.XiButton6, [this] { m.XiButton6Click(); });
  add_work(m.uusiminen, [this] { m.uusiminenClick(); });
  add_work(m.Avoimetkohteet, [this] { m.AvoimetkohteetClick(); });
  add_work(m.Myydytkohteet, [this] { m.MyydytkohteetClick(); });
  add_work(m.palautteet, [this] { m.palautteetClick(); });
  work->addStretch();
  rows->addLayout(work);
  return panel;
}

void MainWindowView::wire_grid() {
  // Grid events are forwarded through handle, with the cell's column and row copied into the call.
  grid_->select_cell = [this](int c, int r) { handle([=, this] { m.sgSelectCell(c, r); }); };
  grid_->mouse_down = [this](int c, int r, bool right, bool shift) {
    handle([=, this] {
      // The model is told which button was pressed; any button other than the right one counts as
      // left.
      m.sgMouseDown(c, r, right ? TForm1::MouseButton::Right : TForm1::MouseButton::Left, shift);
    });
    // A right click leaves the current cell where it is, except on the marks.
    return !right || c == col::Valitse;
  };
  grid_->mouse_up = [this] { handle([this] { m.sgMouseUp(); }); };
  grid_->double_click = [this](int c, int r) {
    // The result is read once handle returns, so it holds what sgDblClick returned if the call ran
    // by then, and false otherwise.
    bool used = false;
    handle([&] { used = m.sgDblClick(c, r); });
    return used;
  };
  grid_->edit_started = [this](int c, int r) { m.sgStartEdit(c, r); };
  grid_->table()->editable = [this](int c, int r) { return m.sgCanEdit(c, r); };
  grid_->table()->edited = [this](int c, int r, const std::string& text) {
    handle([=, this] { m.sgSetEditText(c, r, text); });
  };
  grid_->row_moved = [this](int from, int to) { handle([=, this] { m.sgRowMoved(from, to); }); };
  // Delete and F3 are mapped whatever modifiers are held; the letter keys are mapped only with
  // Ctrl.
  grid_->key_down = [this](QKeyEvent* e) {
    using K = TForm1::GridKey;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    std::optional<K> key;
    if (e->key() == Qt::Key_Delete)
      key = K::Delete;
    else if (e->key() == Qt::Key_F3)
      key = K::F3;
    else if (ctrl && e->key() == Qt::Key_C)
      key = K::CtrlC;
    else if (ctrl && e->key() == Qt::Key_V)
      key = K::CtrlV;
    else if (ctrl && e->key() == Qt::Key_F)
      key = K::CtrlF;
    else if (ctrl && e->key() == Qt::Key_X)
      key = K::CtrlX;
    else if (ctrl && e->key() == Qt::Key_E)
      key = K::CtrlE;
    // Unmapped keys return false, which leaves them to the grid's own handling.
    if (!key) return false;
    handle([this, k = *key] { m.sgKeyDown(k); });
    return true;
  };
}

void MainWindowView::build_popup() {
  popup_ = new QMenu(this);
  // The shortcuts are shown beside the items; the grid's own key handling runs them.
  auto add = [this](MenuItem& item, std::function<void()> handler) {
    QAction* a = popup_->addAction(qs(item.caption));
    binder.bind(a, item);
    // WidgetShortcut limits any shortcut on the action to the popup widget itself, so the key does
    // not also fire while the grid has focus.
    a->setShortcutContext(Qt::WidgetShortcut);
    on_trigger(a, std::move(handler));
  };
  add(m.pMuokkaa, [this] { m.XiButton2Click(); });
  add(m.pKopioi, [this] { m.Kopioitamakohde(); });
  add(m.pKopioivalitut, [this] { m.Kopioivalitut(); });
  add(m.pLiita, [this] { m.Liita(); });
  add(m.pPoista, [this] { m.Poistatamakohde(); });
  add(m.pPoistavalitut, [this] { m.Poistavalitut(); });
  add(m.pEtsi, [this] { m.Etsihakusanalla(); });
  add(m.pEtsiseuraava, [this] { m.Etsiseuraava(); });
}

void MainWindowView::refresh() {
  FormView::refresh();
  place_busy_panel(busy_, this);
  grid_->refresh();
  // The header shows the order the list was put in, as "Listan järjestys" does.
  const SortChoice sort = sort_choice(m.jarjestys.item_index);
  QHeaderView* header = grid_->horizontalHeader();
  // A negative column hides the indicator; the indicator is shown or hidden only when its state
  // differs from what is needed.
  if (header->isSortIndicatorShown() != (sort.column >= 0))
    header->setSortIndicatorShown(sort.column >= 0);
  const Qt::SortOrder order = sort.ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
  // The indicator is set only when its section or order differ: for a sort on column 2 descending,
  // a header already showing column 2 descending is left alone.
  if (sort.column >= 0 &&
      (header->sortIndicatorSection() != sort.column || header->sortIndicatorOrder() != order))
    header->setSortIndicator(sort.column, order);
  progress_->place();
  if (m.popup_requested) {
    // The flag is cleared first, so a later refresh does not open the menu again.
    m.popup_requested = false;
    grid_->forget_buttons();
    const QPoint at = QCursor::pos();
    // The cursor position is read now, but the menu opens only once control returns to the event
    // loop; with popup_ as the context, the call is dropped if the menu is gone by then.
    QTimer::singleShot(0, popup_, [this, at] { popup_->popup(at); });
  }
}
