// Scanner frames of every kind into the 24-bit bitmap.
#include "pictures/scan_frames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
using F = ScanParameters::Format;

// One frame as the scanner describes it: ppl pixels and bpl bytes per line, lines whole lines (-1
// when unknown), and its raw bytes. last is true by default, so a lone frame ends the scan.
struct Frame {
  F format;
  int depth;
  int ppl;
  int bpl;
  int lines;
  std::vector<std::uint8_t> bytes;
  bool last = true;
};

// Packs 16-bit samples in the machine's byte order, the order the assembler reads them. In "grey
// 16, high byte", 0xFF00 gives 255 and 0x01FF gives 1, so only the high byte survives.
std::vector<std::uint8_t> words(std::initializer_list<std::uint16_t> values) {
  std::vector<std::uint8_t> out(values.size() * 2);
  std::size_t i = 0;
  for (std::uint16_t v : values) std::memcpy(out.data() + 2 * i++, &v, 2);  // machine order
  return out;
}

ScanParameters params(const Frame& f) {
  ScanParameters p;
  p.format = f.format;
  p.depth = f.depth;
  p.pixels_per_line = f.ppl;
  p.bytes_per_line = f.bpl;
  p.lines = f.lines;
  p.last_frame = f.last;
  return p;
}

// Runs the frames, feeding each in pieces of `piece` bytes.
bool assemble(const std::vector<Frame>& frames, std::size_t piece, Bitmap& out, std::string& error,
              std::int64_t max_pixels = 1'000'000) {
  // The order is begin_frame for each frame, then its bytes through add, then finish once after
  // the last frame. The first false stops the run with error set.
  ScanAssembler a(max_pixels);
  for (const Frame& f : frames) {
    if (!a.begin_frame(params(f), error)) return false;
    // The last piece is shorter whenever piece does not divide the frame's size.
    for (std::size_t i = 0; i < f.bytes.size(); i += piece)
      if (!a.add(f.bytes.data() + i, std::min(piece, f.bytes.size() - i), error)) return false;
  }
  return a.finish(out, error);
}

struct Case {
  const char* name;
  std::vector<Frame> frames;
  int width, height;
  std::vector<std::uint8_t> bgr;  // expected pixels, blue-green-red
};

TEST(ScanFrames, EveryFrameKindBecomes24Bit) {
  // Worked cases. In "grey 1", the bits 1,0,1 give black, white, black. In "rgb 1", six bits serve
  // two pixels: 101 is red on, green off, blue on, stored as BGR {255,0,255}, and 111 is white. In
  // "padded lines", the 99 bytes past ppl are dropped. With three passes of unknown length, the
  // green pass's third line is dropped because the picture keeps 2 lines. An early end with 5
  // bytes and bpl 2 keeps two whole lines.
  const std::vector<Case> cases = {
      {"grey 8",
       {{F::gray, 8, 2, 2, 2, {0, 128, 255, 10}}},
       2,
       2,
       {0, 0, 0, 128, 128, 128, 255, 255, 255, 10, 10, 10}},
      {"grey 16, high byte",
       {{F::gray, 16, 2, 4, 1, words({0xFF00, 0x01FF})}},
       2,
       1,
       {255, 255, 255, 1, 1, 1}},
      // One-bit grey is line art: a set bit is black; the first pixel is the high bit.
      {"grey 1", {{F::gray, 1, 3, 1, 1, {0b10100000}}}, 3, 1, {0, 0, 0, 255, 255, 255, 0, 0, 0}},
      {"rgb 8", {{F::rgb, 8, 1, 3, 1, {10, 20, 30}}}, 1, 1, {30, 20, 10}},
      {"rgb 16", {{F::rgb, 16, 1, 6, 1, words({0x0A00, 0x1400, 0x1E00})}}, 1, 1, {30, 20, 10}},
      // In colour a set bit is full intensity: red and blue on, green off; then all on.
      {"rgb 1", {{F::rgb, 1, 2, 1, 1, {0b10111100}}}, 2, 1, {255, 0, 255, 255, 255, 255}},
      {"padded lines", {{F::gray, 8, 1, 3, 2, {7, 99, 99, 8, 99, 99}}}, 1, 2, {7, 7, 7, 8, 8, 8}},
      {"three passes in any order",
       {{F::blue, 8, 1, 1, 1, {30}, false},
        {F::red, 8, 1, 1, 1, {10}, false},
        {F::green, 8, 1, 1, 1, {20}, true}},
       1,
       1,
       {30, 20, 10}},
      {"unknown line count",
       {{F::gray, 8, 1, 1, -1, {1, 2, 3}}},
       1,
       3,
       {1, 1, 1, 2, 2, 2, 3, 3, 3}},
      {"three passes of unknown length",
       {{F::red, 8, 1, 1, -1, {10, 11}, false},
        {F::green, 8, 1, 1, -1, {20, 21, 99}, false},
        {F::blue, 8, 1, 1, -1, {30, 31}, true}},
       1,
       2,
       {30, 20, 10, 31, 21, 11}},
      {"a frame that ends early keeps its whole lines",
       {{F::gray, 8, 2, 2, 4, {1, 2, 3, 4, 5}}},
       2,
       2,
       {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}},
      {"lines past the announced count are left out",
       {{F::gray, 8, 1, 1, 1, {5, 6, 7}}},
       1,
       1,
       {5, 5, 5}},
  };
  for (const Case& c : cases) {
    // One byte at a time and the whole frame at once must give the same picture, so results cannot
    // depend on how reads are split.
    for (std::size_t piece : {std::size_t(1), std::size_t(4096)}) {
      SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
      Bitmap b;
      std::string error;
      ASSERT_TRUE(assemble(c.frames, piece, b, error)) << error;
      EXPECT_EQ(b.width, c.width);
      EXPECT_EQ(b.height, c.height);
      EXPECT_EQ(b.pixels, c.bgr);
    }
  }
}

TEST(ScanFrames, LayoutsThisProgramCannotReadAreRefusedBeforeMemoryIsTaken) {
  // Each case must fail with a message. "Larger than allowed" is 2000 x 2000 = 4,000,000 pixels
  // against the default limit of 1,000,000. The endless hand scan is 1,001,000 bytes at 1000 per
  // line, which makes 1001 lines of 1000 pixels and passes the limit only as lines arrive. "No
  // line came" sends 2 bytes of a 4-byte line.
  const std::vector<std::pair<const char*, std::vector<Frame>>> cases = {
      {"depth 4", {{F::gray, 4, 2, 1, 1, {0}}}},
      {"line shorter than its pixels", {{F::rgb, 8, 2, 5, 1, {}}}},
      {"no pixels", {{F::gray, 8, 0, 0, 1, {}}}},
      {"no lines", {{F::gray, 8, 1, 1, 0, {}}}},
      {"huge line padding", {{F::gray, 8, 1, 1 << 20, 1, {}}}},
      {"larger than allowed", {{F::gray, 8, 2000, 2000, 2000, {}}}},
      {"a pass after a grey frame", {{F::gray, 8, 1, 1, 1, {1}, false}, {F::red, 8, 1, 1, 1, {1}}}},
      {"the same pass twice", {{F::red, 8, 1, 1, 1, {1}, false}, {F::red, 8, 1, 1, 1, {1}}}},
      {"a pass of another width",
       {{F::red, 8, 1, 1, 1, {1}, false}, {F::blue, 8, 2, 2, 1, {1, 1}}}},
      {"a colour pass missing", {{F::red, 8, 1, 1, 1, {1}, false}, {F::blue, 8, 1, 1, 1, {1}}}},
      {"no line came", {{F::gray, 8, 4, 4, -1, {1, 2}}}},
      {"the last frame never came", {{F::gray, 8, 1, 1, 1, {1}, false}}},
      {"a hand scan that never ends",
       {{F::gray, 8, 1000, 1000, -1, std::vector<std::uint8_t>(1'001'000)}}},
  };
  for (const auto& [name, frames] : cases) {
    SCOPED_TRACE(name);
    Bitmap b;
    std::string error;
    EXPECT_FALSE(assemble(frames, 4096, b, error));
    EXPECT_FALSE(error.empty());
  }
}
}  // namespace
