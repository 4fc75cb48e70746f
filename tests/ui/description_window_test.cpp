// The description window on the real web engine, offscreen: the editor page takes a
// description and gives it back, the preview shows the listing's pictures and nothing the
// page was not given, and print mode prints to a PDF file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <filesystem>

#include "app/app.h"
#include "bulk/bulk_fields.h"
#include "editor/tform2.h"
#include "html/description_html.h"
#include "html/tform6.h"
#include "listing/list_files.h"
#include "listings/tform9.h"
#include "test_app.h"
#include "ui/qt_browser.h"
#include "ui/view_hub.h"
#include "util/grid.h"
#include "util/text.h"

namespace {
// An App whose description window runs on Qt WebEngine, waiting in real time.
struct WebApp {
  TestApp t{false};
  SystemClock clock;
  QtBrowser browser;
  QtPrinting printing{browser};
  std::unique_ptr<ViewHub> hub;

  WebApp() {
    Services s = t.services();
    s.browser = &browser;
    s.printing = &printing;
    s.clock = &clock;
    browser.dialogs = &t.dialogs;
    t.pump.hook = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); };
    Deployment d = t.app->deployment();
    t.app.reset();
    t.app = std::make_unique<App>(s, d, t.dir.folder() + "vorkalo");
    t.app->create_windows();
    hub = std::make_unique<ViewHub>(*t.app);
    hub->create_views();
  }
  ~WebApp() {
    hub.reset();
    t.app.reset();
  }
  App& app() { return *t.app; }
  // Runs a script in the page's own world through the window model.
  std::string eval(const std::string& script) {
    std::string answer;
    EXPECT_TRUE(app().form6().ExecuteScript(script, &answer)) << script;
    return answer;
  }
};

void fill(TForm2& e) {
  e.Title.text = "Radio";
  e.Sellstyle.item_index = 2;
  e.Classification.item_index = 2;
  e.category.text = "333";
  e.categorytext.text = "Radiot";
  e.Opendays.text = "7";
  e.price.text = "25";
  e.zipcode.text = "00100";
  e.Buystyle1.checked = true;
  e.Deliverystyle3.checked = true;
}
}  // namespace

TEST(DescriptionWindowView, EditorRoundTrip) {
  WebApp w;
  TForm2& editor = w.app().form2();
  TForm6& window = w.app().form6();
  // Quotes, backslashes, the list files' break marker, a character outside Windows-1252
  // (as the entity it is stored as) and one inside it.
  const std::string text = "<p>12\" LP \\ C:\\kuvat\\ <RV> &#937; \x80 h\xe4t\xe4</p>";
  editor.description.set_text(text);
  w.hub->handle([&] { editor.XiButton1Click(); });
  ASSERT_TRUE(window.visible);
  ASSERT_EQ(window.caption, "Muokkaa kuvausta");
  EXPECT_FALSE(editor.enabled);
  EXPECT_EQ(w.eval("document.getElementById('description').value"), cp1252_to_utf8(text));
  EXPECT_EQ(w.eval("(function(){document.dispatchEvent(new Event('vorkalo-check'));"
                   "return document.documentElement.getAttribute('data-editor-dirty');})()"),
            "0");

  // Bold text written in the editor's editing area comes back into the listing.
  w.eval(
      "document.querySelector('iframe').contentDocument.body.insertAdjacentHTML("
      "'beforeend', '<p><strong>lihava</strong></p>')");
  w.hub->handle([&] { window.XiButton1Click(); });
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(editor.enabled);
  const std::string back = editor.description.text();
  EXPECT_NE(back.find("<strong>lihava</strong>"), std::string::npos) << back;
  EXPECT_NE(back.find("12\" LP \\ C:\\kuvat\\ <RV> &#937; \x80 h\xe4t\xe4"), std::string::npos)
      << back;
}

// The editor page lets a description reach nothing but pictures: a connection, a frame or
// an object that got past the editor is refused by the page's own policy.
TEST(DescriptionWindowView, EditorPageAllowsNoConnectionsFramesOrObjects) {
  WebApp w;
  TForm2& editor = w.app().form2();
  editor.description.set_text("<p>Kuvaus</p>");
  w.hub->handle([&] { editor.XiButton1Click(); });
  ASSERT_TRUE(w.app().form6().visible);
  w.eval(
      "(function(){var seen=[];window.vorkaloSeen=seen;"
      "var area=document.querySelector('iframe').contentDocument;"
      "[document,area].forEach(function(d){d.addEventListener('securitypolicyviolation',"
      "function(e){seen.push(e.effectiveDirective);});});"
      "try{fetch('http://127.0.0.1:9/yhteys').catch(function(){});}catch(e){}"
      "try{new WebSocket('ws://127.0.0.1:9/ws');}catch(e){}"
      "var f=area.createElement('iframe');f.src='http://127.0.0.1:9/kehys';"
      "area.body.appendChild(f);"
      "var o=area.createElement('object');o.data='http://127.0.0.1:9/olio';"
      "area.body.appendChild(o);"
      "var i=area.createElement('img');i.src='data:image/gif;base64,"
      "R0lGODlhAQABAAAAACH5BAEKAAEALAAAAAABAAEAAAICTAEAOw==';area.body.appendChild(i);"
      "return 1;})()");
  std::string seen;
  for (int i = 0; i < 100; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    seen = w.eval("window.vorkaloSeen.slice().sort().join(',')");
    if (seen.find("object-src") != std::string::npos &&
        seen.find("frame-src") != std::string::npos &&
        seen.find("connect-src,connect-src") != std::string::npos)
      break;
  }
  EXPECT_NE(seen.find("connect-src,connect-src"), std::string::npos) << seen;
  EXPECT_NE(seen.find("frame-src"), std::string::npos) << seen;
  EXPECT_NE(seen.find("object-src"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("img-src"), std::string::npos) << seen;
  w.hub->handle([&] { w.app().form6().XiButton1Click(); });
}

TEST(DescriptionWindowView, PreviewShowsFivePicturesAndNothingElse) {
  WebApp w;
  TForm2& editor = w.app().form2();
  const std::string folder = w.app().data_folder + "ilmoitustenkuvat/";
  std::filesystem::create_directories(folder);
  editor.tyhjenna_kuva();
  for (int i = 0; i < 5; ++i) {
    const std::string name = "kuva " + std::to_string(i + 1) + ".jpg";
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(i * 60, 200, 200));
    ASSERT_TRUE(picture.save(QString::fromStdString(folder + name), "JPG"));
    editor.picture_files[static_cast<std::size_t>(i)] = name;
  }
  editor.picture_count = 5;
  QImage secret(10, 10, QImage::Format_RGB32);
  secret.fill(Qt::red);
  const std::string secret_file = w.app().data_folder + "salainen.png";
  ASSERT_TRUE(secret.save(QString::fromStdString(secret_file)));
  fill(editor);
  editor.description.set_text("<p id=\"d\">Kuvaus</p><img id=\"s\" src=\"" + file_url(secret_file) +
                              "\"><script>document.title = 'ajettu';</script>");

  w.hub->handle([&] { editor.XiButton7Click(); });
  ASSERT_TRUE(w.app().form6().visible);
  EXPECT_FALSE(w.browser.loading());
  // Pictures decode shortly after the page has loaded.
  std::string shown;
  for (int i = 0; i < 300 && shown != "5"; ++i) {
    shown = w.eval(
        "Array.from(document.images).filter(function(i){return i.complete && "
        "i.naturalWidth > 0;}).length");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_EQ(shown, "5");
  EXPECT_EQ(w.eval("document.images.length"), "6");
  EXPECT_EQ(w.eval("document.getElementById('s').naturalWidth"), "0");
  EXPECT_EQ(w.eval("document.title"), "");
  EXPECT_EQ(w.eval("document.querySelector('h1').textContent"), "Radio");
  EXPECT_EQ(w.eval("document.getElementById('d').textContent"), "Kuvaus");
}

TEST(DescriptionWindowView, PrintModePrintsTheShownTableToPdf) {
  WebApp w;
  Grid grid;
  grid.set_col_count(2);
  grid.set_row_count(3);
  grid.set_cell(0, 0, "Nimi");
  grid.set_cell(1, 0, "Osoite");
  grid.set_cell(0, 1, "Matti M\xe4kinen");
  grid.set_cell(1, 1, "Kotikatu 1");
  grid.set_cell(0, 2, "Liisa");
  grid.set_cell(1, 2, "Tie 2");
  TForm6& window = w.app().form6();
  w.hub->handle([&] { window.tulosta(CreateHTML(grid), 9); });
  EXPECT_FALSE(w.app().form9().enabled);
  EXPECT_EQ(w.eval("document.querySelectorAll('tr').length"), "3");
  EXPECT_EQ(w.eval("document.querySelector('td').textContent"), "Nimi");
  EXPECT_NE(w.eval("document.body.textContent").find("Matti M\xc3\xa4kinen"), std::string::npos);

  // Address editing turns the page editable.
  window.XiButton7.enabled = true;
  w.hub->handle([&] { window.XiButton7Click(); });
  EXPECT_EQ(w.eval("document.designMode"), "on");
  w.hub->handle([&] { window.XiButton7Click(); });
  EXPECT_EQ(w.eval("document.designMode"), "off");

  const QString pdf = QString::fromStdString(w.t.dir.folder() + "tuloste.pdf");
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  ASSERT_TRUE(w.printing.print_on(printer));
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(5) == "%PDF-");
  EXPECT_GT(f.size(), 1000);

  w.hub->handle([&] { window.XiButton2Click(); });
  EXPECT_TRUE(w.app().form9().enabled);
}

// A broken install without the engine plugin: the user hears why, the editor gives up at
// once instead of waiting for a page, and printing fails instead of hanging.
TEST(DescriptionWindowView, MissingEngineIsReportedOnce) {
  struct Restore {
    QString kept = QtBrowser::engine_file;
    ~Restore() { QtBrowser::engine_file = kept; }
  } restore;
  WebApp w;
  QtBrowser::engine_file = QString::fromStdString(w.t.dir.folder() + "puuttuu.so");
  TForm2& editor = w.app().form2();
  editor.description.set_text("<p>Kuvaus</p>");
  w.hub->handle([&] { editor.XiButton1Click(); });
  EXPECT_FALSE(w.app().form6().visible);
  EXPECT_TRUE(editor.enabled);
  EXPECT_EQ(editor.description.text(), "<p>Kuvaus</p>");
  // The browser's own message, and no second one about the editor.
  ASSERT_EQ(w.t.dialogs.shown.size(), 1u);
  EXPECT_NE(w.t.dialogs.shown[0].find("selainta ei voitu ladata"), std::string::npos)
      << w.t.dialogs.shown[0];

  const std::size_t messages = w.t.dialogs.shown.size();
  w.hub->handle([&] { w.app().form6().tulosta("<p>Lappu</p>", 9); });
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(w.t.dir.folder() + "ei.pdf"));
  EXPECT_FALSE(w.printing.print_on(printer));
  EXPECT_EQ(w.t.dialogs.shown.size(), messages);
  w.hub->handle([&] { w.app().form6().XiButton2Click(); });
  EXPECT_TRUE(w.app().form9().enabled);
}

// A bulk addition's markers come back from the editor as the program wrote them, so the next
// bulk addition replaces the old one and an empty one removes it.
TEST(DescriptionWindowView, BulkAdditionMarkersSurviveTheEditor) {
  WebApp w;
  TForm2& editor = w.app().form2();
  TForm6& window = w.app().form6();
  const std::string original = "<p>Kirja, hyv\xe4 kunto</p>";
  editor.description.set_text(tee_lisays_2(original, "ALE"));
  w.hub->handle([&] { editor.XiButton1Click(); });
  ASSERT_EQ(window.caption, "Muokkaa kuvausta");
  w.hub->handle([&] { window.XiButton1Click(); });
  const std::string back = editor.description.text();
  EXPECT_NE(back.find("&shy;ALE&shy;"), std::string::npos) << back;
  EXPECT_EQ(back.find('\xad'), std::string::npos) << back;
  EXPECT_EQ(tee_lisays_2(back, "ALE"), back);
  const std::string removed = tee_lisays_2(back, "");
  EXPECT_EQ(removed.find("ALE"), std::string::npos) << removed;
  EXPECT_EQ(removed.find("&shy;"), std::string::npos) << removed;
}

// Long tables show: a 1.5 MB table and a sold list of 10,000 rows, which Qt cannot take
// inline as their encoded addresses pass 2 MiB.
TEST(DescriptionWindowView, LargeTablesShowInsteadOfABlankPage) {
  WebApp w;
  TForm6& window = w.app().form6();
  const struct {
    int rows, columns;
    const char* text;
  } cases[] = {{5000, 6, ", Kotikatu 1"}, {10000, 4, ", 00100"}};
  for (const auto& c : cases) {
    Grid grid;
    grid.set_col_count(c.columns);
    grid.set_row_count(c.rows + 1);
    for (int col = 0; col < c.columns; ++col) grid.set_cell(col, 0, "Sarake");
    for (int r = 1; r <= c.rows; ++r)
      for (int col = 0; col < c.columns; ++col)
        grid.set_cell(col, r, "Ostaja " + std::to_string(r) + c.text);
    const std::string page = CreateHTML(grid);
    EXPECT_GT(page.size(), 1024u * 1024u);
    EXPECT_LT(page.size(), TForm6::inline_page_limit);
    w.hub->handle([&] { window.tulosta(page, 8); });
    // A long page takes a while to lay out.
    std::string rows;
    for (int i = 0; i < 600 && rows != std::to_string(c.rows + 1); ++i) {
      window.ExecuteScript("document.querySelectorAll('tr').length", &rows);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(rows, std::to_string(c.rows + 1)) << c.rows;
    w.hub->handle([&] { window.XiButton2Click(); });
  }
}

// The preview's pages are drawn at the screen's resolution and a print at the paper's; the
// wait for the engine returns only when it is done, and meanwhile a second print and the
// window's close are refused.
TEST(DescriptionWindowView, PrintPreviewDrawsAtScreenResolutionAndWaitsForTheEngine) {
  WebApp w;
  Grid grid;
  grid.set_col_count(2);
  grid.set_row_count(201);
  for (int r = 0; r <= 200; ++r) {
    grid.set_cell(0, r, "Rivi " + std::to_string(r));
    grid.set_cell(1, r, "Kotikatu " + std::to_string(r));
  }
  TForm6& window = w.app().form6();
  w.hub->handle([&] { window.tulosta(CreateHTML(grid), 9); });

  QPrinter printer(QPrinter::PrinterResolution);
  printer.setResolution(300);
  QPrintPreviewWidget preview(&printer);
  int drawn_at = 0;
  bool busy_meanwhile = false, second_print = true, closed_meanwhile = true;
  QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) {
    QTimer::singleShot(0, [&, p] {
      busy_meanwhile = w.printing.busy();
      second_print = w.printing.print_on(*p);
      closed_meanwhile = window.Close();
    });
    EXPECT_TRUE(w.printing.paint_requested(*p, 300));
    drawn_at = p->resolution();
  });
  preview.updatePreview();
  EXPECT_EQ(drawn_at, QtPrinting::preview_dpi);
  EXPECT_GE(preview.pageCount(), 2);
  EXPECT_TRUE(busy_meanwhile);
  EXPECT_FALSE(second_print);
  EXPECT_FALSE(closed_meanwhile);
  EXPECT_TRUE(window.visible);
  EXPECT_FALSE(w.printing.busy());

  // On paper: the paper's resolution.
  QPrinter paper;
  paper.setOutputFormat(QPrinter::PdfFormat);
  paper.setOutputFileName(QString::fromStdString(w.t.dir.folder() + "paperi.pdf"));
  EXPECT_TRUE(w.printing.paint_requested(paper, 300));
  EXPECT_EQ(paper.resolution(), 300);
  w.hub->handle([&] { window.XiButton2Click(); });
  EXPECT_FALSE(window.visible);
}
