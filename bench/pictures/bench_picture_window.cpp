// The picture window's rendering after a slider change: overlays, colour adjustment,
// JPEG encode and decode and the preview fit, at 1200 x 900.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "pictures/jpeg_write.h"
#include "pictures/tform4.h"

namespace {
// Every dialog is answered as if a person had dismissed it at once: messages return Ok, and input,
// file and folder requests come back false or empty, so nothing in the window waits on a person
// inside the timed loop.
class QuietDialogs : public Dialogs {
 public:
  DialogResult message(const std::string&, DialogButtons) override { return DialogResult::Ok; }
  bool input(const std::string&, const std::string&, std::string&) override { return false; }
  FileDialogAnswer open_file(const FileDialogRequest&) override { return {}; }
  FileDialogAnswer save_file(const FileDialogRequest&) override { return {}; }
  std::vector<std::string> open_files(const FileDialogRequest&) override { return {}; }
  std::string choose_folder(const std::string&, const std::string&) override { return {}; }
};
// This pump, the shell and the clipboard below do nothing, so the App can be built and driven
// without a desktop session.
class NoPump : public Pump {
 public:
  void run() override {}
};
class NoShell : public Shell {
 public:
  void open(const std::string&) override {}
  bool start_program(const std::string&) override { return false; }
};
class NoClipboard : public Clipboard {
 public:
  std::string text() override { return {}; }
  void set_text(const std::string&) override {}
};

void BM_render_after_slider(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vorkalo-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "kuvat");
  // The source picture is drawn at 4000 x 3000 and written as JPEG into a folder named after the
  // process id.
  Bitmap photo(4000, 3000);
  for (int y = 0; y < photo.height; ++y)
    for (int x = 0; x < photo.width; ++x)
      photo.set_pixel(x, y, rgb(x % 256, y % 256, (x + y) % 256));
  write_jpeg(photo, (dir / "kuvat" / "photo.jpg").string());

  QuietDialogs dialogs;
  NoPump pump;
  SystemClock clock;
  StdRandom random;
  NoShell shell;
  NoClipboard clipboard;
  Deployment d;
  d.data_dir = (dir / "data").string();
  App app({&dialogs, &pump, &clock, &random, &shell, &clipboard}, d, "/bin/true");
  app.create_windows();
  TForm4& w = app.form4();
  w.kuvateksti.text = "Vorkalo";
  // The kuvat folder holds only photo.jpg, so choosing item 0 and calling twChange loads that
  // picture before the timed loop starts.
  w.swChange((dir / "kuvat").string());
  w.tw.item_index = 0;
  w.twChange();
  int contrast = 0;
  for (auto _ : state) {
    // Stepping by 37 modulo 255 never repeats the previous value (222 + 37 = 259 becomes 4), so
    // each iteration asks for a new rendering.
    contrast = (contrast + 37) % 255;
    w.tkontrasti.position = contrast;
    w.tkontrastiChange();
    w.trackbar_released();
    // Keeps the encoded result alive so the render and encode work is not optimised away.
    benchmark::DoNotOptimize(w.result_jpeg.data());
  }
  // Removes the pictures and the data folder the App was given.
  std::filesystem::remove_all(dir);
}
}  // namespace

BENCHMARK(BM_render_after_slider)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
