#pragma once
// Frames from a scanner into one 24-bit bitmap: grey or colour, colour in one frame or in
// three passes (red, green, blue in any order), 1, 8 or 16 bits per sample, and frames
// whose line count is known only at their end. The layout comes from the device and is
// checked before any memory is taken for it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/scanner.h"
#include "pictures/bitmap.h"

class ScanAssembler {
 public:
  // `max_pixels` bounds the picture, also one whose height grows as lines come.
  explicit ScanAssembler(std::int64_t max_pixels);
  // A new frame. False with the reason when its layout is not one this program reads or
  // does not fit the frames before it.
  bool begin_frame(const ScanParameters& parameters, std::string& error);
  // Bytes of the frame, in any pieces.
  bool add(const std::uint8_t* data, std::size_t n, std::string& error);
  // The picture, once the last frame ended; false when no line or a colour pass is missing.
  bool finish(Bitmap& out, std::string& error);
  // Bytes of all frames, -1 while a line count is unknown.
  std::int64_t expected_bytes() const { return expected_; }

 private:
  void put_line();
  ScanParameters p_;
  std::int64_t max_pixels_;
  std::int64_t expected_ = -1;
  int frames_ = 0;
  bool passes_ = false;  // colour in three frames
  bool channel_done_[3] = {false, false, false};
  int width_ = 0;
  int frame_lines_ = 0;  // lines of the current frame
  int min_lines_ = -1;   // fewest lines of the frames before the current one
  std::vector<std::uint8_t> line_;
  std::size_t line_fill_ = 0;
  Bitmap bitmap_;
};
