#include "ui/main_window_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace {
QAction* add_item(QMenu* menu, Binder& binder, MenuItem& item) {
  QAction* a = menu->addAction(qs(item.caption));
  binder.bind(a, item);
  return a;
}

QLineEdit* small_edit(QWidget* parent, int chars) {
  auto* e = new QLineEdit(parent);
  e->setFixedWidth(e->fontMetrics().horizontalAdvance('0') * chars + 14);
  return e;
}
}  // namespace

MainWindowView::MainWindowView(TForm1& model, ViewHub& hub) : FormView(model, hub), m(model) {
  build_menus();
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(build_top_panel());
  grid_ = new GridView(m.sg, central);
  grid_->table()->style = [this](int c, int r) { return m.sgDrawCell(c, r); };
  layout->addWidget(grid_, 1);
  layout->addWidget(build_bottom_panel());
  setCentralWidget(central);
  resize(1000, 640);
}

void MainWindowView::build_menus() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu("");
  binder.bind(file, m.Tiedosto1);
  add_item(file, binder, m.Avaalista1);
  add_item(file, binder, m.allennalista1);
  file->addSeparator();
  on_trigger(add_item(file, binder, m.Lopeta1), [this] { m.Lopeta1Click(); });

  QMenu* actions = bar->addMenu("");
  binder.bind(actions, m.Toiminnot1);
  for (MenuItem* i : {&m.Tyhjennalista1, &m.Kopioitamakohde1, &m.Kopioivalitut1, &m.Liita1,
                      &m.Poistatamakohde1, &m.Poistavalitut1, &m.Etsihakusanalla1,
                      &m.Etsiseuraava1})
    add_item(actions, binder, *i);

  QMenu* settings = bar->addMenu("");
  binder.bind(settings, m.Asetukset1);
  int page = 0;
  for (MenuItem* i : {&m.Yleisetasetukset1, &m.Kayttaja1, &m.Kavijalaskuri1, &m.Lisakuvat1,
                      &m.Logo1}) {
    on_trigger(add_item(settings, binder, *i), [this, page] { m.asetuksetClick(page); });
    ++page;
  }

  QMenu* help = bar->addMenu("");
  binder.bind(help, m.Ohje1);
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
  add_item(help, binder, m.tarkistaversio);
  add_item(help, binder, m.Luopikakuvake);
  on_trigger(add_item(help, binder, m.naytalogi), [this] { m.naytalogiClick(); });
  on_trigger(add_item(help, binder, m.Versio1), [this] { m.Versio1Click(); });
}

QWidget* MainWindowView::build_top_panel() {
  auto* panel = new QWidget(this);
  binder.bind(panel, m.XiPanel1);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);

  auto* left = new QVBoxLayout;
  auto* create = new QPushButton(panel);
  binder.bind(create, m.XiButton1);
  auto* edit = new QPushButton(panel);
  binder.bind(edit, m.XiButton2);
  left->addWidget(create);
  left->addWidget(edit);
  auto* sort_label = new QLabel(panel);
  binder.bind(sort_label, m.jarjestys_label);
  auto* sort = new QComboBox(panel);
  binder.bind(sort, m.jarjestys);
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
  auto* set = new QPushButton(start);
  binder.bind(set, m.XiButton3);
  auto* cancel = new QPushButton(start);
  binder.bind(cancel, m.XiButton5);
  for (QWidget* w : std::initializer_list<QWidget*>{start_day, start_hour, start_minute, set, cancel})
    start_layout->addWidget(w);
  row->addWidget(start);

  auto* relist = new QCheckBox(panel);
  binder.bind(relist, m.vku);
  row->addWidget(relist);
  row->addStretch();
  return panel;
}

QWidget* MainWindowView::build_bottom_panel() {
  auto* panel = new QWidget(this);
  binder.bind(panel, m.XiPanel2);
  auto* rows = new QVBoxLayout(panel);
  rows->setContentsMargins(0, 0, 0, 0);

  auto* lists = new QHBoxLayout;
  for (Button* b : {&m.avaalista, &m.tallennalista, &m.tyhjennalista}) {
    auto* w = new QPushButton(panel);
    binder.bind(w, *b);
    lists->addWidget(w);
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
  auto* status = new QLabel(panel);
  binder.bind(status, m.kirjautuminen);
  for (QWidget* w : std::initializer_list<QWidget*>{user_label, user, password_label, password,
                                                     save, log_in, log_out, status})
    lists->addWidget(w);
  lists->addStretch();
  rows->addLayout(lists);

  auto* work = new QHBoxLayout;
  for (Button* b : {&m.ilmoitakohteet, &m.XiButton6, &m.uusiminen, &m.Avoimetkohteet,
                    &m.Myydytkohteet, &m.palautteet}) {
    auto* w = new QPushButton(panel);
    binder.bind(w, *b);
    work->addWidget(w);
  }
  work->addStretch();
  rows->addLayout(work);
  return panel;
}

void MainWindowView::refresh() {
  FormView::refresh();
  grid_->refresh();
}
