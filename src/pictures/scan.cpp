/*
 * Runs one scan. It opens the device, sets mode and resolution, then loops over frames: each frame
 * is started and its polled reads are fed to a ScanAssembler. The pump runs between reads so the
 * windows respond and a cancel is noticed. A Closer closes the device on every return after open.
 * The assembled bitmap becomes the result only after the frame that reports last_frame.
 */
#include "pictures/scan.h"

#include <vector>

#include "app/services.h"
#include "pictures/decode.h"
#include "pictures/scan_frames.h"

namespace {
constexpr int chunk = 64 * 1024;
constexpr int poll_ms = 10;
// A three-pass scan has three frames; more means the device does not stop.
constexpr int max_frames = 3;

// Its destructor closes the device, so every return after a successful open closes it, including
// cancelled and failed ones.
struct Closer {
  Scanner& scanner;
  ~Closer() { scanner.close(); }
};

ScanResult ended(ScanResult::End end, std::string error = {}) {
  ScanResult r;
  r.end = end;
  r.error = std::move(error);
  return r;
}
}  // namespace

ScanResult scan_picture(Scanner& scanner, Pump& pump, const ScanRequest& request,
                        const std::function<bool()>& cancelled, const ScanProgress& progress) {
  using End = ScanResult::End;
  std::string error;
  if (!scanner.open(request.device, error)) return ended(End::failed, error);
  Closer closer{scanner};
  scanner.set_mode(request.mode);
  scanner.set_resolution(request.dpi);

  ScanAssembler frames(max_decoded_pixels);
  std::vector<std::uint8_t> buffer(chunk);
  std::int64_t done = 0;
  for (int frame = 0;; ++frame) {
    // A fourth start would exceed three frames, so the scan fails instead of looping on a device
    // that never sets last_frame.
    if (frame == max_frames) return ended(End::failed, "Skanneri l\xe4hetti liikaa kuvia");
    ScanParameters p;
    const ScanStatus s = scanner.start(p, error);
    if (s == ScanStatus::cancelled) return ended(End::cancelled);
    if (s != ScanStatus::good) return ended(End::failed, error);
    if (!frames.begin_frame(p, error)) return ended(End::failed, error);
    if (progress) progress(done, frames.expected_bytes());
    for (;;) {
      int n = 0;
      const ScanStatus r = scanner.read(buffer.data(), chunk, n, error);
      if (r == ScanStatus::eof) break;
      if (r == ScanStatus::cancelled) return ended(End::cancelled);
      if (r == ScanStatus::failed) return ended(End::failed, error);
      if (n > 0) {
        // On an assembler error (a bad layout or too many pixels), the device is cancelled before
        // returning, and the Closer then closes it.
        if (!frames.add(buffer.data(), static_cast<std::size_t>(n), error)) {
          scanner.cancel();
          return ended(End::failed, error);
        }
        done += n;
        if (progress) progress(done, frames.expected_bytes());
      }
      // The pump runs after every read, even an empty one. The cancel check comes right after it,
      // so a click the pump just handled is seen at once.
      pump.run();
      if (cancelled && cancelled()) {
        scanner.cancel();
        return ended(End::cancelled);
      }
      // Only an empty read waits, so data that keeps coming is read without pause.
      if (n == 0) scanner.wait(poll_ms);
    }
    if (p.last_frame) break;
  }
  ScanResult result;
  if (!frames.finish(result.bitmap, error)) return ended(End::failed, error);
  result.end = End::ok;
  return result;
}
