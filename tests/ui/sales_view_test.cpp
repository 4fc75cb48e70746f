// The sold and bought deals window and the feedback window against the sandbox, through
// their views. VORKALO_SHOT_DIR=folder saves pictures of the windows there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <iterator>
#include <map>
#include <sstream>

#include "app/app.h"
#include "html/tform6.h"
#include "queue/tform1.h"
#include "sales/tform10.h"
#include "sales/tform8.h"
#include "server.h"
#include "test_app.h"
#include "ui/qt_browser.h"
#include "ui/tform10_view.h"
#include "ui/tform8_view.h"
#include "ui/view_hub.h"

namespace {
void shot(QWidget* w, const char* name) {
  const char* dir = std::getenv("VORKALO_SHOT_DIR");
  if (!dir) return;
  QApplication::processEvents();
  w->grab().save(QString(dir) + "/" + name);
}
}  // namespace

TEST(SalesView, FetchMarkAndFeedback) {
  static tuvora_sandbox::Server server;
  static const int port = server.start(0);
  ASSERT_NE(port, 0);
  server.reset();
  server.seed("demo");
  Deployment d;
  d.api_base = server.api_base();
  d.www_base = server.www_base();
  d.maker_base = server.maker_base();
  d.open_route = "api";
  TestApp t(d);
  t.clock.tick = 1000;
  t.clock.local = SystemClock().now();
  ViewHub hub(*t.app);
  hub.create_views();
  TForm1& f1 = t.app->form1();
  f1.userid.text = "demo";
  f1.password.text = "demo";
  hub.handle([&] { f1.kirjaudu(); });
  ASSERT_TRUE(f1.Myydytkohteet.enabled);

  TForm8& f8 = t.app->form8();
  auto* view = dynamic_cast<TForm8View*>(hub.view(6));
  ASSERT_NE(view, nullptr);
  hub.handle([&] { f1.MyydytkohteetClick(); });
  ASSERT_TRUE(view->isVisible());
  EXPECT_FALSE(hub.view(0)->isEnabled());
  f8.Edit2.text = "50";
  hub.handle([&] { f8.suoritahakuClick(); });
  QAbstractItemModel* model = view->grid()->model();
  ASSERT_EQ(model->rowCount(), 5);
  // The buyer column shows the name line only; the user column the user name.
  const QString buyer = model->index(0, sales::Ostaja).data().toString();
  EXPECT_FALSE(buyer.isEmpty());
  EXPECT_FALSE(buyer.contains('\n'));

  // Right click with Shift on "Maksettu" marks every deal of that buyer.
  view->resize(1100, 640);
  QApplication::processEvents();
  const QRect cell = view->grid()->visualRect(model->index(0, sales::Maksettu));
  QTest::mouseClick(view->grid()->viewport(), Qt::RightButton, Qt::ShiftModifier, cell.center());
  const std::string key = buyer_key(f8.sg2.cell(sales::Tunnus, 1));
  int marked = 0;
  for (int r = 1; r < f8.sg2.row_count(); ++r)
    if (buyer_key(f8.sg2.cell(sales::Tunnus, r)) == key) {
      EXPECT_EQ(f8.sg2.cell(sales::Maksettu, r), "x");
      ++marked;
    }
  EXPECT_GE(marked, 1);
  EXPECT_TRUE(f8.sales_list_modified);
  view->grid()->setCurrentIndex(model->index(1, sales::Nimi));
  shot(view, "sales_grid.png");
  hub.handle([&] { f8.viestinmuotoiluClick(); });
  shot(view, "sales_messages.png");
  hub.handle([&] { f8.TulostusClick(); });
  shot(view, "sales_print_panel.png");
  hub.handle([&] { f8.XiButton10Click(); });

  // Closing with the list unsaved asks; "No" closes and enables the main window.
  t.dialogs.answers = {DialogResult::No};
  view->close();
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(hub.view(0)->isEnabled());

  TForm10& f10 = t.app->form10();
  auto* feedback = dynamic_cast<TForm10View*>(hub.view(9));
  ASSERT_NE(feedback, nullptr);
  hub.handle([&] { f1.palautteetClick(); });
  hub.handle([&] { f10.xb5Click(); });
  ASSERT_EQ(feedback->grid()->model()->rowCount(), 5);
  const QRect mark_cell =
      feedback->grid()->visualRect(feedback->grid()->model()->index(0, TForm10::Valitse));
  QTest::mouseClick(feedback->grid()->viewport(), Qt::LeftButton, {}, mark_cell.center());
  EXPECT_EQ(f10.sg10.cell(TForm10::Valitse, 1), "x");
  feedback->resize(900, 520);
  shot(feedback, "feedback.png");
}

// Closing down while the date calendar is open: the calendar's hide as it is destroyed must
// not reach the window model or refresh a view whose widgets are going.
TEST(SalesView, ClosingWithTheCalendarOpenLeavesTheModelAlone) {
  TestApp t;
  TForm8& f8 = t.app->form8();
  {
    ViewHub hub(*t.app);
    hub.create_views();
    auto* view = dynamic_cast<TForm8View*>(hub.view(6));
    ASSERT_NE(view, nullptr);
    hub.handle([&] {
      f8.Show();
      f8.MonthCalendar1.visible = true;
    });
    auto* calendar = view->findChild<QCalendarWidget*>();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
  }
  EXPECT_TRUE(f8.MonthCalendar1.visible);
}

// Buyer labels in the description window's print mode, on the real web engine: the page
// holds one label per deal with the addresses escaped, can be edited and prints to PDF.
TEST(SalesView, BuyerLabelsPrintToPdf) {
  TestApp t{false};
  SystemClock clock;
  QtBrowser browser;
  QtPrinting printing{browser};
  Services s = t.services();
  s.browser = &browser;
  s.printing = &printing;
  s.clock = &clock;
  t.pump.hook = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); };
  const Deployment d = t.app->deployment();
  t.app.reset();
  t.app = std::make_unique<App>(s, d, t.dir.folder() + "vorkalo");
  t.app->create_windows();
  auto hub = std::make_unique<ViewHub>(*t.app);
  hub->create_views();

  TForm8& f8 = t.app->form8();
  const char* contacts[] = {
      "matti m\xe4kinen\r\nm@x.invalid\r\nkotikatu 1\r\n00100 helsinki\r\n05\r\n",
      "<b>eve</b> & co\r\n\r\nTie 2\r\n20100 Turku\r\n\r\n", "liisa\r\n\r\n\r\n90100 oulu\r\n\r\n",
      "a\r\n\r\nb\r\nc\r\n\r\n"};
  f8.sg.set_row_count(5);
  for (int r = 1; r <= 4; ++r) {
    f8.sg.set_cell(sales::Kohde, r, std::to_string(50000000 + r));
    f8.sg.set_cell(sales::Nimi, r, "Kohde");
    f8.sg.set_cell(sales::Sulkeutunut, r, "01.03.2022 10:00:00");
    f8.sg.set_cell(sales::Ostaja, r, contacts[r - 1]);
    f8.sg.set_cell(sales::Tunnus, r, "u" + std::to_string(r) + "/" + std::to_string(r));
  }
  hub->handle([&] {
    f8.Show();
    f8.set_date_range_from_list();
    f8.apply_sales_filter();
  });
  // The sales window is shown and active before its button is pressed, as for a user; else
  // its late activation closes the preview the press opened.
  QApplication::processEvents();
  hub->handle([&] { f8.XiButton6Click(); });
  TForm6& preview = t.app->form6();
  EXPECT_FALSE(f8.enabled);
  EXPECT_TRUE(preview.XiButton7.enabled);
  auto eval = [&](const std::string& script) {
    std::string answer;
    EXPECT_TRUE(preview.ExecuteScript(script, &answer)) << script;
    return answer;
  };
  EXPECT_EQ(eval("document.querySelectorAll('td').length"), "4");
  // An even sheet across the page: the table takes the page's width and every label the
  // same size, whatever its address holds.
  std::istringstream layout(eval(
      "(function(){const t=document.querySelector('table').getBoundingClientRect();"
      "return [Math.round(100*t.width/document.documentElement.clientWidth)].concat("
      "[...document.querySelectorAll('td')].map(td=>{const r=td.getBoundingClientRect();"
      "return Math.round(r.width)+'x'+Math.round(r.height)})).join(' ')})()"));
  int table_percent = 0;
  layout >> table_percent;
  EXPECT_GE(table_percent, 95);
  std::vector<std::string> cells{std::istream_iterator<std::string>(layout), {}};
  ASSERT_EQ(cells.size(), 4u);
  for (const std::string& cell : cells) EXPECT_EQ(cell, cells[0]);
  hub->handle([&] { preview.XiButton7Click(); });
  EXPECT_EQ(eval("document.designMode"), "on");
  hub->handle([&] { preview.XiButton7Click(); });
  shot(hub->view(5), "label_preview.png");

  const QString pdf = QString::fromStdString(t.dir.folder() + "osoitelaput.pdf");
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  ASSERT_TRUE(printing.print_on(printer));
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(5) == "%PDF-");
  if (const char* dir = std::getenv("VORKALO_SHOT_DIR"))
    QFile::copy(pdf, QString(dir) + "/osoitelaput.pdf");

  hub->handle([&] { preview.XiButton2Click(); });
  EXPECT_TRUE(f8.enabled);
  hub.reset();
  t.app.reset();
}

TEST(SalesView, LabelButtonsTellHowLabelsAreUsed) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  QWidget* view = hub.view(6);
  ASSERT_NE(view, nullptr);
  std::map<QString, QString> hints;
  for (QPushButton* b : view->findChildren<QPushButton*>()) hints[b->text()] = b->toolTip();
  EXPECT_EQ(hints[QString::fromUtf8("Tulosta ostajien osoitelaput")],
            QString::fromUtf8("Voit kiinnittää osoitelaput kirjeisiin läpinäkyvällä teipillä."));
  EXPECT_EQ(
      hints[QString::fromUtf8("Tulosta lähettäjä osoitelappuja")],
      QString::fromUtf8("Voit kiinnittää oman osoitteesi kirjeisiin läpinäkyvällä teipillä."));
}
