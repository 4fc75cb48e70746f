// Shrinking the pictures of a picture host upload: 50 photographs of 12 megapixels
// (4000 x 3000) in one aijaa run, each decoded, fitted and written as JPEG. Every picture is
// decoded on a second thread while the calling thread filters it, so a run keeps two cores
// busy; the process CPU time beside the wall time shows it.
// VORKALO_BENCH_PHOTO names the photograph (make_photo); without it one is drawn here.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/tform7.h"
#include "pictures/jpeg_write.h"
#include "pictures/picture_files.h"
#include "util/files.h"

namespace {
class QuietDialogs : public Dialogs {
 public:
  DialogResult message(const std::string&, DialogButtons) override { return DialogResult::Ok; }
  bool input(const std::string&, const std::string&, std::string&) override { return false; }
  FileDialogAnswer open_file(const FileDialogRequest&) override { return {}; }
  FileDialogAnswer save_file(const FileDialogRequest&) override { return {}; }
  std::vector<std::string> open_files(const FileDialogRequest&) override { return {}; }
  std::string choose_folder(const std::string&, const std::string&) override { return {}; }
};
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

constexpr int photos = 50;

void BM_shrink_50_photos_for_host(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vorkalo-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "kuvat");
  std::string photo;
  if (const char* given = std::getenv("VORKALO_BENCH_PHOTO")) {
    photo = given;
  } else {
    Bitmap b(4000, 3000);
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) b.set_pixel(x, y, rgb(x % 256, y % 256, (x ^ y) % 256));
    photo = (dir / "kuvat" / "photo.jpg").string();
    write_jpeg(b, photo);
  }
  // Fifty files as a seller chooses them; the same bytes, so the cache treats them alike.
  std::vector<std::string> files;
  std::string bytes;
  read_file(photo, bytes);
  for (int i = 0; i < photos; ++i) {
    files.push_back((dir / "kuvat" / ("kuva" + std::to_string(i) + ".jpg")).string());
    write_file_atomic(files.back(), bytes);
  }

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
  TForm7& settings = app.form7();
  app.temp_folder = (dir / "").string();
  for (auto _ : state) {
    for (const std::string& f : files) {
      // upload_mode 3: aijaa, within the extra-picture size of the settings.
      const std::string out =
          pienennakuva2(app, f, 3, settings.Edit4, settings.Edit5, settings.logo_page);
      if (out.empty()) state.SkipWithError("a picture was not written");
      delete_file(out);
    }
  }
  std::filesystem::remove_all(dir);
}
}  // namespace

BENCHMARK(BM_shrink_50_photos_for_host)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_MAIN();
