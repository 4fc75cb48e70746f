// Scans through the SANE library's own test device, configured in a private folder.
#include "pictures/sane_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/services.h"
#include "pictures/scan.h"
#include "sane_test_device.h"

namespace {
// A Pump whose run only counts its calls, so the pumping that scan_picture does while it waits
// costs nothing in these tests.
class NoPump : public Pump {
 public:
  int runs = 0;
  void run() override { ++runs; }
};

// The test device is configured before the SaneScanner is built, and every call makes a fresh
// scanner and pump, so each scan sees only the settings in d. The scan always goes to "test:0" at
// the given dpi, and nullptr is passed as the last argument.
ScanResult scan(const SaneTestDevice& d, ScanMode mode, int dpi = 50,
                const std::function<bool()>& cancelled = nullptr) {
  configure_sane_test_device(d);
  SaneScanner scanner;
  NoPump pump;
  ScanRequest request{"test:0", mode, dpi};
  return scan_picture(scanner, pump, request, cancelled, nullptr);
}

TEST(SaneScanner, ListsTheSaneTestDevicesOnFirstUse) {
  // Default device settings. With them two devices are expected, and the first is the one every
  // scan below uses.
  configure_sane_test_device({});
  SaneScanner scanner;
  std::vector<ScannerDevice> devices;
  std::string error;
  ASSERT_TRUE(scanner.list_devices(devices, error)) << error;
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "test:0");
  EXPECT_EQ(devices[0].label, "Noname frontend-tester (test:0)");
}

// Every frame kind the device can send gives the picture that plain 8-bit colour gives.
TEST(SaneScanner, EveryFrameKindGivesTheSamePicture) {
  struct Kind {
    const char* picture;
    const char* depth;
    bool three_pass;
    bool non_blocking;
  };
  // Each kind is compared with a plain 8-bit colour scan of the same picture, so only depth,
  // three_pass and non_blocking change between the two scans.
  const Kind kinds[] = {
      {"Color pattern", "8", true, false},  // the passes land in their own channels
      {"Color pattern", "8", false, true},  // reads polled on the device's descriptor
      {"Grid", "16", false, false},
      {"Grid", "16", true, false},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(std::string(k.picture) + ", " + k.depth + " bits" +
                 (k.three_pass ? ", three passes" : "") + (k.non_blocking ? ", polled" : ""));
    SaneTestDevice plain;
    plain.picture = k.picture;
    const ScanResult reference = scan(plain, ScanMode::color);
    ASSERT_EQ(reference.end, ScanResult::End::ok) << reference.error;
    // 40 / 25.4 * 50 is about 78.7, and only whole pixels are kept.
    EXPECT_EQ(reference.bitmap.width, 78);  // 40 mm at 50 dpi
    EXPECT_EQ(reference.bitmap.height, 59);
    SaneTestDevice d = plain;
    d.depth = k.depth;
    d.three_pass = k.three_pass;
    d.non_blocking = k.non_blocking;
    const ScanResult r = scan(d, ScanMode::color);
    ASSERT_EQ(r.end, ScanResult::End::ok) << r.error;
    EXPECT_EQ(r.bitmap.width, reference.bitmap.width);
    EXPECT_EQ(r.bitmap.height, reference.bitmap.height);
    // The bytes must be identical, not merely close, so a 16-bit or three-pass frame must reduce
    // to exactly the 8-bit values.
    EXPECT_TRUE(r.bitmap.pixels == reference.bitmap.pixels);
    // More than one distinct byte value rules out a match where both scans came out one flat
    // colour.
    EXPECT_GT(std::set<std::uint8_t>(r.bitmap.pixels.begin(), r.bitmap.pixels.end()).size(), 1u);
  }
}

// One-bit grey sets a bit for black, one-bit colour for full intensity.
TEST(SaneScanner, BlackStaysBlackAndWhiteWhiteAtEveryDepth) {
  // Two modes, three depths and two pictures make twelve scans. Each must come out entirely white
  // or entirely black.
  for (ScanMode mode : {ScanMode::gray, ScanMode::color})
    for (const char* depth : {"1", "8", "16"}) {
      for (const char* picture : {"Solid white", "Solid black"}) {
        SCOPED_TRACE(std::string(mode == ScanMode::gray ? "grey " : "colour ") + depth + " bits, " +
                     picture);
        SaneTestDevice d;
        d.depth = depth;
        d.picture = picture;
        const ScanResult r = scan(d, mode);
        ASSERT_EQ(r.end, ScanResult::End::ok) << r.error;
        const std::uint8_t want = std::string(picture) == "Solid white" ? 255 : 0;
        ASSERT_FALSE(r.bitmap.pixels.empty());
        // Every byte of every channel must equal want, so a single stray bit in the 1-bit
        // unpacking fails the scan.
        EXPECT_EQ(std::count(r.bitmap.pixels.begin(), r.bitmap.pixels.end(), want),
                  static_cast<std::ptrdiff_t>(r.bitmap.pixels.size()));
      }
    }
}

TEST(SaneScanner, HandScannerWithUnknownLineCount) {
  SaneTestDevice d;
  d.hand_scanner = true;
  // A hand scanner does not announce its line count. The scan must still gather more than one
  // line, and the buffer must hold exactly three bytes per pixel.
  const ScanResult r = scan(d, ScanMode::color);
  ASSERT_EQ(r.end, ScanResult::End::ok) << r.error;
  EXPECT_GT(r.bitmap.height, 1);
  EXPECT_EQ(r.bitmap.pixels.size(), static_cast<std::size_t>(r.bitmap.width) * r.bitmap.height * 3);
}

TEST(SaneScanner, ResolutionFollowsTheRequest) {
  const ScanResult r = scan({}, ScanMode::color, 100);
  ASSERT_EQ(r.end, ScanResult::End::ok) << r.error;
  // 40 mm at 100 dpi is about 157.5, so the width is again rounded down to whole pixels.
  EXPECT_EQ(r.bitmap.width, 157);
}

TEST(SaneScanner, DeviceErrorsAndCancelEndTheScan) {
  SaneTestDevice jammed;
  // Reads report a jam. The scan ends as failed, and the error carries the program's Finnish text
  // for that status.
  jammed.read_status = "SANE_STATUS_JAMMED";
  const ScanResult failed = scan(jammed, ScanMode::color);
  EXPECT_EQ(failed.end, ScanResult::End::failed) << failed.bitmap.width;
  EXPECT_EQ(failed.error, "Paperi on juuttunut skanneriin");

  SaneTestDevice slow;
  slow.read_delay = true;
  slow.read_limit = 1000;
  int asked = 0;
  // The callback answers true from its third call on. The slowed reads keep the scan running long
  // enough for it to be asked that often.
  const ScanResult cancelled = scan(slow, ScanMode::color, 50, [&] { return ++asked > 2; });
  EXPECT_EQ(cancelled.end, ScanResult::End::cancelled) << cancelled.error;

  SaneScanner scanner;
  std::string error;
  // A device name the backend does not list fails to open and leaves a message behind.
  EXPECT_FALSE(scanner.open("test:9", error));
  EXPECT_FALSE(error.empty());
}
}  // namespace
