#pragma once
// Shared body of the decoder fuzz targets: decode, check the bitmap's shape, resample.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pictures/decode.h"
#include "pictures/decode_rows.h"
#include "pictures/resample.h"
#include "pictures/resample_stream.h"

inline int fuzz_decoder(PictureFormat format, const std::uint8_t* data, std::size_t size) {
  // Small enough that a forged size cannot run the fuzzer out of memory or time, and that
  // an input costs milliseconds under the sanitizers: at four megapixels one forged TGA
  // header took most of a second. The checks against the limit are the same at any size.
  constexpr std::int64_t max_pixels = 262'144;
  Bitmap b;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (!decode_picture(format, bytes, b, max_pixels)) return 0;
  if (b.width <= 0 || b.height <= 0 ||
      b.pixels.size() != static_cast<std::size_t>(b.width) * b.height * 3)
    std::abort();
  resample_box(b, b.width / 3 + 1, b.height / 3 + 1);
  // The same bytes as a stream through the decoding thread and the row-by-row filter, and
  // read whole (both shrunk by the decoder alike).
  const auto third = [](PictureSize s) { return PictureSize{s.width / 3 + 1, s.height / 3 + 1}; };
  MemorySource source(bytes);
  DecodeStatus status;
  auto rows = open_row_decoder(format, source, status, max_pixels);
  if (!rows) return 0;
  const PreparedPicture p = prepare_rows(*rows, third, 1);
  if (p.status != DecodeStatus::ok) return 0;
  MemorySource again(bytes);
  auto whole_rows = open_row_decoder(format, again, status, max_pixels);
  if (!whole_rows) std::abort();
  const PreparedPicture whole = prepare_whole(*whole_rows, third, 1);
  if (whole.status != DecodeStatus::ok || whole.bitmap.pixels != p.bitmap.pixels) std::abort();
  return 0;
}
