// The sold and bought deals window and the feedback window against the sandbox, through
// their views. VORKALO_SHOT_DIR=folder saves pictures of the windows there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>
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
// The App of `t` made again with the real web engine for its browser and printing, and the
// views of its windows.
std::unique_ptr<ViewHub> with_web_engine(TestApp& t, QtBrowser& browser, QtPrinting& printing) {
  static SystemClock clock;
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
  return hub;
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
  QtBrowser browser;
  QtPrinting printing{browser};
  auto hub = with_web_engine(t, browser, printing);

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
  std::istringstream layout(
      eval("(function(){const t=document.querySelector('table').getBoundingClientRect();"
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

namespace {
// A word of a PDF page as poppler's text reader finds it, in points from the top left.
struct PdfWord {
  int page;
  QString text;
  QRectF box;
};

// The words of a PDF file with their pages and boxes; empty when the reader is missing.
std::vector<PdfWord> pdf_words(const QString& pdf, QSizeF& page_size) {
  QProcess reader;
  reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  if (!reader.waitForFinished(60000) || reader.exitCode() != 0) return {};
  QXmlStreamReader xml(reader.readAllStandardOutput());
  std::vector<PdfWord> words;
  int page = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes a = xml.attributes();
    if (xml.name() == QLatin1String("page")) {
      ++page;
      page_size = QSizeF(a.value("width").toDouble(), a.value("height").toDouble());
    } else if (xml.name() == QLatin1String("word")) {
      const QPointF top_left(a.value("xMin").toDouble(), a.value("yMin").toDouble());
      const QPointF bottom_right(a.value("xMax").toDouble(), a.value("yMax").toDouble());
      words.push_back({page, xml.readElementText(), QRectF(top_left, bottom_right)});
    }
  }
  return words;
}

// Prints what the preview shows to an A4 PDF with 10 mm margins; the page's printable area.
QRectF print_labels_to_pdf(QtPrinting& printing, const QString& pdf) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
  EXPECT_TRUE(printing.print_on(printer));
  if (const char* dir = std::getenv("VORKALO_SHOT_DIR"))
    QFile::copy(pdf, QString(dir) + "/" + QFileInfo(pdf).fileName());
  return printer.pageLayout().paintRectPoints();
}
}  // namespace

// 201 buyer labels and a sheet of sender labels printed to PDF: the text stays text, every
// label lies whole inside one page's printable area, and every page has its labels at the
// same places.
TEST(SalesView, LabelSheetsPrintWholeLabelsOnEveryPage) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  TestApp t{false};
  QtBrowser browser;
  QtPrinting printing{browser};
  auto hub = with_web_engine(t, browser, printing);

  TForm8& f8 = t.app->form8();
  const int labels = 201;
  f8.sg.set_row_count(labels + 1);
  auto number = [](int k) { return QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0')); };
  for (int r = 1; r <= labels; ++r) {
    // Five buyers; each label says whose it is with words of its own.
    const std::string n = number(r).toStdString();
    f8.sg.set_cell(sales::Kohde, r, std::to_string(50000000 + r));
    f8.sg.set_cell(sales::Nimi, r, "Kohde");
    f8.sg.set_cell(sales::Sulkeutunut, r, "01.03.2022 10:00:00");
    f8.sg.set_cell(sales::Ostaja, r,
                   "nimi" + n + " virtanen\r\nm@x.invalid\r\nkatu" + n +
                       " 12 b 4\r\n00100 helsinki\r\n05\r\n");
    f8.sg.set_cell(sales::Tunnus, r, "u" + std::to_string(r % 5) + "/" + std::to_string(r % 5));
  }
  f8.omaosoite.lines = {"Testi Myyj\xe4", "Testitie 123 as 4", "56789 Testi"};
  hub->handle([&] {
    f8.Show();
    f8.set_date_range_from_list();
    f8.apply_sales_filter();
  });
  QApplication::processEvents();
  TForm6& preview = t.app->form6();

  auto inside = [](const QRectF& area, const QRectF& box) {
    return box.left() >= area.left() - 0.5 && box.right() <= area.right() + 0.5 &&
           box.top() >= area.top() - 0.5 && box.bottom() <= area.bottom() + 0.5;
  };

  hub->handle([&] { f8.XiButton6Click(); });
  const QString buyers = QString::fromStdString(t.dir.folder() + "osoitelaput.pdf");
  const QRectF area = print_labels_to_pdf(printing, buyers);
  QSizeF page_size;
  const std::vector<PdfWord> words = pdf_words(buyers, page_size);
  ASSERT_FALSE(words.empty()) << "no text in the PDF";
  EXPECT_NEAR(page_size.height(), 841.89, 1);
  std::map<int, const PdfWord*> names, streets;
  std::map<int, int> towns_on_page, names_on_page;
  for (const PdfWord& w : words) {
    EXPECT_TRUE(inside(area, w.box)) << w.text.toStdString() << " on page " << w.page;
    if (w.text.startsWith(QLatin1String("Nimi"))) {
      names[w.text.mid(4).toInt()] = &w;
      ++names_on_page[w.page];
    }
    if (w.text.startsWith(QLatin1String("Katu"))) streets[w.text.mid(4).toInt()] = &w;
    if (w.text == QLatin1String("Helsinki")) ++towns_on_page[w.page];
  }
  ASSERT_EQ(names.size(), static_cast<std::size_t>(labels));
  ASSERT_EQ(streets.size(), static_cast<std::size_t>(labels));
  EXPECT_EQ(towns_on_page, names_on_page);  // each label's last line on its own page
  const int per_page = 24;
  EXPECT_EQ(names_on_page.size(), static_cast<std::size_t>((labels + per_page - 1) / per_page));
  for (const auto& [k, name] : names) {
    SCOPED_TRACE("label " + std::to_string(k));
    EXPECT_EQ(name->page, (k - 1) / per_page + 1);
    EXPECT_EQ(streets[k]->page, name->page);
    EXPECT_GT(streets[k]->box.top(), name->box.top());
    // The same place as the label of the first page.
    const PdfWord* first = names[(k - 1) % per_page + 1];
    EXPECT_NEAR(name->box.left(), first->box.left(), 0.5);
    EXPECT_NEAR(name->box.top(), first->box.top(), 0.5);
  }
  hub->handle([&] { preview.XiButton2Click(); });
  QApplication::processEvents();

  hub->handle([&] { f8.XiButton4Click(); });
  const QString senders = QString::fromStdString(t.dir.folder() + "lahettajalaput.pdf");
  const QRectF sender_area = print_labels_to_pdf(printing, senders);
  int own_lines = 0, pages = 0;
  for (const PdfWord& w : pdf_words(senders, page_size)) {
    EXPECT_TRUE(inside(sender_area, w.box)) << w.text.toStdString() << " on page " << w.page;
    own_lines += w.text == QLatin1String("56789") ? 1 : 0;
    pages = std::max(pages, w.page);
  }
  EXPECT_EQ(own_lines, 15 * 7);
  EXPECT_EQ(pages, 1);
  hub->handle([&] { preview.XiButton2Click(); });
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
