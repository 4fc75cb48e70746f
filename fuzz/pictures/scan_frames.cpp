// Frames as a scanner driver announces and sends them: the layouts come from the device, so
// any announced layout and any bytes must give a picture or a refusal, never a crash.
// Input: per frame 16 bytes of layout (format, depth, last, pixels, bytes per line, lines)
// followed by a two-byte length and that many data bytes.
#include "pictures/scan_frames.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
int take16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScanAssembler frames(4'000'000);
  std::string error;
  for (int frame = 0; frame < 4 && size >= 12; ++frame) {
    ScanParameters p;
    p.format = static_cast<ScanParameters::Format>(data[0] % 5);
    p.depth = data[1];
    p.last_frame = data[2] & 1;
    p.pixels_per_line = take16(data + 4);
    p.bytes_per_line = take16(data + 6);
    p.lines = take16(data + 8);
    std::size_t n = static_cast<std::size_t>(data[10] | (data[11] << 8));
    data += 12;
    size -= 12;
    if (!frames.begin_frame(p, error)) return 0;
    if (n > size) n = size;
    // In two pieces, so a line split between reads is met too.
    if (!frames.add(data, n / 2, error) || !frames.add(data + n / 2, n - n / 2, error)) return 0;
    data += n;
    size -= n;
    if (p.last_frame) break;
  }
  Bitmap out;
  frames.finish(out, error);
  return 0;
}
