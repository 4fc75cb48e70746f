// Description window on the real web engine: "Esikatsele" of a 500 KB description with 100
// pictures until every picture is decoded and a frame is drawn, and the print preview of a
// 2,000-row table until its pages are rendered, with the process's peak memory meanwhile.
// The engine is made once and kept, as in the program; the first preview (engine start) is
// reported apart.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "editor/tform2.h"
#include "html/description_html.h"
#include "html/tform6.h"
#include "listing/list_files.h"
#include "test_app.h"
#include "ui/qt_browser.h"
#include "util/grid.h"

namespace {
struct Bench {
  TestApp t{false};
  SystemClock clock;
  QtBrowser browser;
  QtPrinting printing{browser};
  std::vector<std::string> pictures;

  Bench() {
    Services s = t.services();
    s.browser = &browser;
    s.printing = &printing;
    s.clock = &clock;
    t.pump.hook = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); };
    Deployment deployment = t.app->deployment();
    t.app.reset();
    t.app = std::make_unique<App>(s, deployment, t.dir.folder() + "vorkalo");
    t.app->create_windows();
    browser.view()->resize(820, 600);
    browser.view()->show();
    const std::string folder = t.app->data_folder + "ilmoitustenkuvat/";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 100; ++i) {
      QImage picture(600, 450, QImage::Format_RGB32);
      picture.fill(QColor::fromHsv((i * 37) % 360, 180, 200));
      const std::string file = folder + "kuva" + std::to_string(i) + ".jpg";
      picture.save(QString::fromStdString(file), "JPG", 90);
      pictures.push_back(file);
    }
    TForm2& e = t.app->form2();
    e.Title.text = "Iso kuvaus";
    e.Sellstyle.item_index = 2;
    e.Classification.item_index = 2;
    e.category.text = "333";
    e.categorytext.text = "Radiot";
    e.Opendays.text = "7";
    e.price.text = "25";
    e.zipcode.text = "00100";
    e.Buystyle1.checked = true;
    e.Deliverystyle1.checked = true;
    for (int i = 0; i < 5; ++i) e.picture_files[static_cast<std::size_t>(i)] = pictures[i];
    e.picture_count = 5;
    // About 500 KB of text and the other 95 pictures in the description.
    std::string d;
    int n = 5;
    while (d.size() < 500 * 1024) {
      d += "<p>Kuvausta ja lis\xe4tietoja, rivi " + std::to_string(d.size()) +
           ". Hyv\xe4kuntoinen, toimiva ja siisti. </p>\r\n";
      if (d.size() % 5000 < 100 && n < 100)
        d += "<img src=\"" + file_url(pictures[static_cast<std::size_t>(n++)]) + "\" width=200>";
    }
    while (n < 100)
      d += "<img src=\"" + file_url(pictures[static_cast<std::size_t>(n++)]) + "\" width=200>";
    e.description.set_text(d);
  }

  bool all_pictures_shown() {
    std::string answer;
    t.app->form6().ExecuteScript(
        "Array.from(document.images).every(function(i){return i.complete && i.naturalWidth > 0;}) "
        "&& document.images.length",
        &answer);
    return answer == "100";
  }

  // "Esikatsele" to pictures shown and one frame grabbed.
  void preview() {
    TForm2& e = t.app->form2();
    // The preview reads pictures beyond the first five from the description: allow them.
    std::vector<std::string> files;
    const std::string page = e.esikatselusivu(files);
    t.app->form6().esikatsele(page, pictures);
    while (!all_pictures_shown()) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    benchmark::DoNotOptimize(browser.view()->grab());
  }
};

Bench* bench = nullptr;

// The process's peak resident memory in MB since the last reset_peak_memory.
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double status_mb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
  return 0;
}
double peak_memory_mb() { return status_mb("VmHWM:"); }
double memory_mb() { return status_mb("VmRSS:"); }

void BM_PreviewFirst(benchmark::State& state) {
  for (auto _ : state) {
    if (bench) state.SkipWithError("engine already made");
    bench = new Bench;
    const auto start = std::chrono::steady_clock::now();
    bench->preview();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_PreviewFirst)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Preview500KB100Pictures(benchmark::State& state) {
  for (auto _ : state) {
    bench->t.app->form6().XiButton2Click();
    const auto start = std::chrono::steady_clock::now();
    bench->preview();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}
BENCHMARK(BM_Preview500KB100Pictures)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PrintPreview2000Rows(benchmark::State& state) {
  Grid grid;
  grid.set_col_count(6);
  grid.set_row_count(2001);
  const char* header[] = {"Nro", "Kohde", "Nimi", "Osoite", "Hinta", "P\xe4iv\xe4"};
  for (int c = 0; c < 6; ++c) grid.set_cell(c, 0, header[c]);
  for (int r = 1; r <= 2000; ++r) {
    grid.set_cell(1, r, std::to_string(4000000 + r));
    grid.set_cell(2, r, "Ostaja " + std::to_string(r));
    grid.set_cell(3, r, "Kotikatu " + std::to_string(r) + ", 00100 Helsinki");
    grid.set_cell(4, r, std::to_string(r % 90 + 10) + ".00");
    grid.set_cell(5, r, "12.12.2026");
  }
  TForm6& window = bench->t.app->form6();
  window.XiButton2Click();
  window.tulosta(CreateHTML(grid), 9);
  for (auto _ : state) {
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setResolution(300);
    reset_peak_memory();
    state.counters["before_MB"] = memory_mb();
    const auto start = std::chrono::steady_clock::now();
    // What the print preview dialog does when it opens: the pages drawn into its preview,
    // through the program's own handler of the dialog's request.
    int pages = 0;
    {
      QPrintPreviewWidget preview(&printer);
      QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                       [&](QPrinter* p) { bench->printing.paint_requested(*p, 300); });
      preview.updatePreview();
      pages = preview.pageCount();
      state.SetIterationTime(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      state.counters["peak_MB"] = peak_memory_mb();
    }
    state.counters["pages"] = pages;
  }
  window.XiButton2Click();
}
BENCHMARK(BM_PrintPreview2000Rows)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QtBrowser::engine_file = QStringLiteral(VORKALO_BROWSER_ENGINE_FILE);
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete bench;
  return 0;
}
