// The listing editor's "Skanneri": device list, one scanned picture into the next slot,
// and scans that fail or are cancelled, which add nothing and say why.
#include <gtest/gtest.h>

#include "editor/tform2.h"
#include "pictures/sane_scanner.h"
#include "queue/tform1.h"
#include "sane_test_device.h"
#include "test_app.h"
#include "util/files.h"

namespace {
// Builds one 8-bit grey frame at one byte per pixel, so bytes_per_line equals width and the buffer
// holds width * height bytes, each 200; the size_t cast makes the product a size_t rather than an
// int.
ScriptedScanner::Frame grey_frame(int width, int height) {
  ScriptedScanner::Frame f;
  f.parameters.format = ScanParameters::Format::gray;
  f.parameters.depth = 8;
  f.parameters.pixels_per_line = width;
  f.parameters.bytes_per_line = width;
  f.parameters.lines = height;
  f.bytes.assign(static_cast<std::size_t>(width) * height, 200);
  return f;
}

class EditorScanner : public ::testing::Test {
 protected:
  TestApp t;
  TForm2& e = t.app->form2();
  ScriptedScanner& s = t.scanner;

  // A new listing is opened through form1 before the two scripted devices are set; tests that need
  // no device clear s.devices themselves.
  void SetUp() override {
    t.app->form1().XiButton1Click();  // "Luo uusi kohde"
    s.devices = {{"dev:a", "Maker A"}, {"dev:b", "Maker B"}};
  }
};
}  // namespace

TEST_F(EditorScanner, ScannedPictureGoesIntoTheNextSlot) {
  e.twClick();
  ASSERT_TRUE(e.skannaus.visible);
  // The list shows the second string of each device pair while opening uses the first: picking
  // item 1 leads to "open dev:b" in the call log below.
  EXPECT_EQ(e.skannerit.items, (std::vector<std::string>{"Maker A", "Maker B"}));
  EXPECT_EQ(e.tarkkuus.selected(), "300");
  e.skannerit.item_index = 1;
  e.vari.item_index = 1;  // grey
  e.tarkkuus.item_index = 2;
  // The 1600 x 1000 frame is larger than the 1200 x 900 bound the later preview check refers to.
  s.frames.push_back(grey_frame(1600, 1000));
  e.skannaaClick();

  EXPECT_EQ(s.calls, (std::vector<std::string>{"list", "open dev:b", "start", "close"}));
  EXPECT_EQ(s.mode, ScanMode::gray);
  EXPECT_EQ(s.dpi, 150);
  EXPECT_GT(s.waits, 0);  // reads that brought nothing waited
  EXPECT_FALSE(e.skannaus.visible);
  ASSERT_EQ(e.picture_count, 1);
  const std::string file = e.picture_files[0];
  EXPECT_EQ(file, e.image.text);
  // The saved picture lands under the data folder with this prefix and is then shown in the image
  // field, the preview and the 1/1 caption.
  EXPECT_TRUE(file.starts_with(t.app->data_folder + "ilmoitustenkuvat/vki")) << file;
  EXPECT_EQ(e.preview_file, file);
  EXPECT_EQ(e.Kuvatieto.caption, "Kuva 1/1");
  // At most 1200 x 900 in the listing.
  EXPECT_EQ(e.preview.bitmap.width, 400);
  EXPECT_TRUE(t.dialogs.shown.empty());
}

TEST_F(EditorScanner, NoScannerFound) {
  // Runs twice, once with no devices and once with the library failing; dialogs are cleared each
  // round, so exactly one dialog is expected per round, and tw must stay enabled.
  for (bool library_fails : {false, true}) {
    SCOPED_TRACE(library_fails);
    t.dialogs.shown.clear();
    s.devices.clear();
    s.library_fails = library_fails;
    e.twClick();
    EXPECT_FALSE(e.skannaus.visible);
    ASSERT_EQ(t.dialogs.shown.size(), 1u);
    EXPECT_TRUE(t.dialogs.last().starts_with("Skanneria ei l\xf6ytynyt."));
    EXPECT_TRUE(e.tw.enabled);
  }
}

// Five pictures fill the slots through kuvalisatty; the sixth attempt is refused before any
// scanner call, so s.calls stays empty.
TEST_F(EditorScanner, FivePicturesAlready) {
  for (int i = 0; i < 5; ++i) {
    e.image.text = "x" + std::to_string(i) + ".jpg";
    e.kuvalisatty();
  }
  e.twClick();
  EXPECT_EQ(t.dialogs.last(), "Ei voi lis\xe4t\xe4 enemp\xe4\xe4 kuvia!");
  EXPECT_TRUE(s.calls.empty());
}

// A scan that does not end in a picture adds no slot, says why, and releases the device.
TEST_F(EditorScanner, FailedOrCancelledScanAddsNothing) {
  // Each case arranges one failure; status is the text expected in skannaustila afterwards.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message;  // empty: no box, the dialog tells it
    std::string status;
  };
  // Device errors are shown as this prefix plus the device's own text, while the status line shows
  // the device text alone.
  const std::string why = "Virhe kuvan siirrossa:\r\r";
  const std::vector<Case> cases = {
      {"cancel button during the scan", [&] { t.pump.hook = [&] { e.peruutaskannausClick(); }; },
       "", "Skannaus peruttiin, kuvaa ei lis\xe4tty."},
      {"program stop during the scan", [&] { t.pump.hook = [&] { t.app->stop_flag = true; }; }, "",
       "Skannaus peruttiin, kuvaa ei lis\xe4tty."},
      {"device busy", [&] { s.open_error = "Skanneri on varattu"; }, why + "Skanneri on varattu",
       "Skanneri on varattu"},
      {"error in the middle",
       [&] {
         s.read_error = "Paperi on juuttunut skanneriin";
         s.fail_after = 100;
       },
       why + "Paperi on juuttunut skanneriin", "Paperi on juuttunut skanneriin"},
      {"a frame of unknown kind", [&] { s.frames.front().parameters.depth = 4; },
       why + "Skannerin kuvamuotoa ei tunneta", "Skannerin kuvamuotoa ei tunneta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.dialogs.shown.clear();
    // Shared scanner state is reset every case, because each arrange changes only one thing;
    // frames is reassigned so the depth case has a front() to alter and a frame used up by an
    // earlier case is replaced.
    t.pump.hook = nullptr;
    s.open_error.clear();
    s.read_error.clear();
    s.frames.assign(1, grey_frame(300, 200));
    c.arrange();
    e.twClick();
    e.skannaaClick();
    // Cleared right after the scan so the cancel hook cannot fire again in later code.
    t.pump.hook = nullptr;
    EXPECT_EQ(e.picture_count, 0);
    // Every failure path must release the device, so open_now is false and the buttons are enabled
    // again.
    EXPECT_FALSE(s.open_now);
    EXPECT_FALSE(e.scanning);
    EXPECT_TRUE(e.skannaa.enabled && e.tw.enabled);
    EXPECT_TRUE(e.skannaus.visible);  // the user may try again
    EXPECT_EQ(e.skannaustila.caption, c.status);
    if (c.message.empty())
      EXPECT_TRUE(t.dialogs.shown.empty());
    else
      EXPECT_EQ(t.dialogs.last(), c.message);
  }
}

// The whole way with the library's own test device.
TEST(EditorSaneScanner, TestDeviceIntoASlot) {
  SaneTestDevice device;
  device.width_mm = 80;
  device.height_mm = 60;
  configure_sane_test_device(device);
  // A second App is built on t's services with the SaneScanner swapped in, so the whole path runs
  // against the library's test device.
  TestApp t(false);
  SaneScanner sane;
  Services services = t.services();
  services.scanner = &sane;
  App app(services, t.app->deployment(), t.dir.folder() + "vorkalo");
  app.create_windows();
  app.form1().XiButton1Click();
  TForm2& e = app.form2();
  e.twClick();
  // On failure the last dialog, if any, is printed to show why the scan panel stayed hidden.
  ASSERT_TRUE(e.skannaus.visible) << (t.dialogs.shown.empty() ? "" : t.dialogs.last());
  e.skannaaClick();
  ASSERT_EQ(e.picture_count, 1) << e.skannaustila.caption;
  EXPECT_TRUE(file_exists(e.picture_files[0]));
  // More than three pump runs show that the scan kept the event loop turning while it waited.
  EXPECT_GT(t.pump.runs, 3);
}
