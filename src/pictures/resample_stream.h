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
  PictureSize source;  // the size in the file, also when it was too large
  Bitmap bitmap;       // the fitted picture when status is ok
};

// Decodes `file` (format by its extension) and resamples it by `fit` with the box filter.
// Pictures with a side below `min_side` are unreadable. A JPEG that shrinks to half or less
// is decoded at 1/2, 1/4 or 1/8 of its size (RowDecoder::shrink_to_at_least) and the box
// filter, still over the pixel grid of the file, makes the rest of the reduction; `source`
// is the size in the file. Other pictures get the bytes of decoding them whole and
// resample_box.
PreparedPicture prepare_picture(const std::string& file, const FitRule& fit, int min_side = 10,
                                std::int64_t max_whole_pixels = max_decoded_pixels);

// The same from a decoder already opened; for tests and the in-memory paths.
PreparedPicture prepare_rows(RowDecoder& rows, const FitRule& fit, int min_side = 10);
// The same without the decoding thread: the picture (as shrunk by its decoder) read whole,
// then filtered. The same bytes as prepare_rows.
PreparedPicture prepare_whole(RowDecoder& rows, const FitRule& fit, int min_side = 10);

// "Kuva on liian suuri (108 megapikseliä)." for a picture of the given size.
std::string too_large_message(PictureSize size);
