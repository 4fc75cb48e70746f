/*
 * Assembles scanner frames into one 24-bit blue-green-red bitmap. begin_frame checks each frame's
 * layout against fixed limits and against the frames before it, then readies a one-line buffer.
 * add gathers incoming bytes into whole lines, and put_line writes each line into its bitmap row.
 * finish trims the height to the lines every frame delivered and hands the bitmap over. The order
 * is begin_frame, any number of add calls, begin_frame again for each further pass, and finish
 * once after the last frame.
 */
#include "pictures/scan_frames.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int max_side = 65535;
constexpr const char* unknown_layout = "Skannerin kuvamuotoa ei tunneta";
constexpr const char* mixed_frames = "Skannerin kuvan osat eiv\xe4t sovi yhteen";
constexpr const char* too_large = "Kuva on liian suuri: valitse pienempi tarkkuus";

int channels(ScanParameters::Format f) { return f == ScanParameters::Format::rgb ? 3 : 1; }

bool is_pass(ScanParameters::Format f) {
  using F = ScanParameters::Format;
  return f == F::red || f == F::green || f == F::blue;
}

// Offset of a pass in the blue-green-red pixel.
int pass_offset(ScanParameters::Format f) {
  switch (f) {
    case ScanParameters::Format::red:
      return 2;
    case ScanParameters::Format::green:
      return 1;
    default:
      return 0;
  }
}

// Sample i of a line as 0..255.
std::uint8_t sample(const std::uint8_t* line, int i, int depth, bool grey) {
  // 16-bit samples keep their high byte and are read in host byte order, which is how SANE sends
  // them.
  if (depth == 8) return line[i];
  if (depth == 16) {
    std::uint16_t v;
    std::memcpy(&v, line + 2 * static_cast<std::size_t>(i), 2);
    return static_cast<std::uint8_t>(v >> 8);
  }
  // 1-bit samples come eight to a byte, most significant bit first: sample 10 is bit 5 of byte 1.
  const bool bit = (line[i / 8] >> (7 - i % 8)) & 1;
  // One-bit grey is line art: a set bit is black. In colour a set bit is full intensity.
  return (bit != grey) ? 255 : 0;
}
}  // namespace

ScanAssembler::ScanAssembler(std::int64_t max_pixels) : max_pixels_(max_pixels) {}

bool ScanAssembler::begin_frame(const ScanParameters& p, std::string& error) {
  const bool pass = is_pass(p.format);
  // Each side must be at most 65535. The line count must be at least 1, or exactly -1 for unknown.
  if ((p.depth != 1 && p.depth != 8 && p.depth != 16) || p.pixels_per_line < 1 ||
      p.pixels_per_line > max_side || p.lines == 0 || p.lines < -1 || p.lines > max_side) {
    error = unknown_layout;
    return false;
  }
  // This is the shortest line the layout needs, in bytes. 1000 pixels of 1-bit grey need (1000 +
  // 7) / 8 = 125 bytes; 1000 pixels of 16-bit RGB need 1000 * 3 * 16 / 8 = 6000.
  const std::int64_t needed =
      (static_cast<std::int64_t>(p.pixels_per_line) * channels(p.format) * p.depth + 7) / 8;
  // Up to 4096 bytes of padding per line are accepted; more than that refuses the layout.
  if (p.bytes_per_line < needed || p.bytes_per_line > needed + 4096) {
    error = unknown_layout;
    return false;
  }
  // With a known height the pixel limit is checked here, before set_size allocates. An unknown
  // height is checked line by line in add.
  if (p.lines > 0 && static_cast<std::int64_t>(p.pixels_per_line) * p.lines > max_pixels_) {
    error = too_large;
    return false;
  }
  if (frames_ > 0) {
    // Only the passes of a three-pass scan follow a first frame.
    if (!passes_ || !pass || channel_done_[pass_offset(p.format)] || p.pixels_per_line != width_ ||
        p.depth != p_.depth) {
      error = mixed_frames;
      return false;
    }
    // min_lines_ keeps the fewest lines of the frames already finished: passes of 1000 and then
    // 998 lines leave 998.
    min_lines_ = min_lines_ < 0 ? frame_lines_ : std::min(min_lines_, frame_lines_);
  } else {
    passes_ = pass;
    width_ = p.pixels_per_line;
    bitmap_ = Bitmap();
    // A known height allocates the whole bitmap now. An unknown one starts at full width with no
    // rows and grows in add.
    if (p.lines > 0)
      bitmap_.set_size(width_, p.lines);
    else
      bitmap_.width = width_;
    const int frames = pass ? 3 : 1;
    // A pass scan counts all three passes: 3000 bytes a line and 2000 lines give 3000 * 2000 * 3 =
    // 18,000,000 bytes.
    expected_ = p.lines > 0 ? static_cast<std::int64_t>(p.bytes_per_line) * p.lines * frames : -1;
  }
  if (pass) channel_done_[pass_offset(p.format)] = true;
  ++frames_;
  p_ = p;
  frame_lines_ = 0;
  // line_ holds one padded line. put_line reads only the samples, so the padding bytes are
  // ignored.
  line_.assign(static_cast<std::size_t>(p.bytes_per_line), 0);
  line_fill_ = 0;
  return true;
}

bool ScanAssembler::add(const std::uint8_t* data, std::size_t n, std::string& error) {
  if (frames_ == 0) {
    error = unknown_layout;
    return false;
  }
  while (n > 0) {
    // Bytes are copied until a line is full. A partial line stays in line_ until the next call, so
    // reads may split lines anywhere.
    const std::size_t take = std::min(n, line_.size() - line_fill_);
    std::memcpy(line_.data() + line_fill_, data, take);
    line_fill_ += take;
    data += take;
    n -= take;
    if (line_fill_ < line_.size()) break;
    line_fill_ = 0;
    // bitmap_.height is the number of rows allocated so far.
    if (frame_lines_ >= bitmap_.height) {
      // Only the first frame of unknown length makes the picture taller; lines past the
      // announced count, or past the first pass, are left out.
      if (p_.lines > 0 || frames_ > 1) continue;
      // With width 5000 and a limit of 100,000,000 pixels, 20,000 rows pass and the 20,001st
      // fails.
      if (static_cast<std::int64_t>(width_) * (frame_lines_ + 1) > max_pixels_) {
        error = too_large;
        return false;
      }
      // resize keeps the earlier rows and fills the new row with zeros.
      bitmap_.pixels.resize(static_cast<std::size_t>(width_) * 3 * (frame_lines_ + 1), 0);
      bitmap_.height = frame_lines_ + 1;
    }
    put_line();
    ++frame_lines_;
  }
  return true;
}

void ScanAssembler::put_line() {
  using F = ScanParameters::Format;
  std::uint8_t* out = bitmap_.row(frame_lines_);
  const std::uint8_t* in = line_.data();
  const int d = p_.depth;
  if (p_.format == F::rgb) {
    for (int x = 0; x < width_; ++x) {
      out[3 * x + 2] = sample(in, 3 * x, d, false);
      out[3 * x + 1] = sample(in, 3 * x + 1, d, false);
      out[3 * x] = sample(in, 3 * x + 2, d, false);
    }
  } else if (p_.format == F::gray) {
    for (int x = 0; x < width_; ++x) {
      const std::uint8_t v = sample(in, x, d, true);
      out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = v;
    }
  } else {
    // A pass writes only its own channel of each pixel; the other two channels keep what earlier
    // passes left.
    const int c = pass_offset(p_.format);
    for (int x = 0; x < width_; ++x) out[3 * x + c] = sample(in, x, d, false);
  }
}

bool ScanAssembler::finish(Bitmap& out, std::string& error) {
  if (frames_ == 0 || !p_.last_frame) {
    error = "Skanneri ei l\xe4hett\xe4nyt koko kuvaa";
    return false;
  }
  if (passes_ && !(channel_done_[0] && channel_done_[1] && channel_done_[2])) {
    error = "Skanneri ei l\xe4hett\xe4nyt kaikkia v\xe4rej\xe4";
    return false;
  }
  // A frame that ended early: the lines every frame delivered.
  const int lines = min_lines_ < 0 ? frame_lines_ : std::min(min_lines_, frame_lines_);
  if (lines < 1) {
    error = "Skanneri ei l\xe4hett\xe4nyt kuvaa";
    return false;
  }
  bitmap_.pixels.resize(static_cast<std::size_t>(width_) * 3 * lines);
  bitmap_.height = lines;
  out = std::move(bitmap_);
  // Emptying the bitmap and zeroing frames_ after the move makes a second finish fail until a new
  // first frame begins.
  bitmap_ = Bitmap();
  frames_ = 0;
  return true;
}
