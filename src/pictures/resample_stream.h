#pragma once
// A picture file decoded and resampled in one stream: the decoder runs on a second thread
// and hands its rows through a short queue to the box filter on the calling thread, so the
// filter's work hides behind the decoding and the source picture is never held whole.
#include <cstdint>
#include <functional>
#include <string>

#include "pictures/bitmap.h"
#include "pictures/decode.h"
#include "pictures/decode_rows.h"
#include "pictures/resample.h"

// The target size for a picture of the given size. A target equal to the size copies.
using FitRule = std::function<PictureSize(PictureSize)>;

struct PreparedPicture {
  DecodeStatus status = DecodeStatus::unreadable;
  PictureSize source;  // the decoded size, also when it was too large
  Bitmap bitmap;       // the fitted picture when status is ok
};

// Decodes `file` (format by its extension) and resamples it by `fit` with the box filter.
// Pictures with a side below `min_side` are unreadable. The result has the bytes that
// decoding the whole picture and resample_box would give.
PreparedPicture prepare_picture(const std::string& file, const FitRule& fit, int min_side = 10,
                                std::int64_t max_whole_pixels = max_decoded_pixels);

// The same from a decoder already opened; for tests and the in-memory paths.
PreparedPicture prepare_rows(RowDecoder& rows, const FitRule& fit, int min_side = 10);

// "Kuva on liian suuri (108 megapikseliä)." for a picture of the given size.
std::string too_large_message(PictureSize size);
