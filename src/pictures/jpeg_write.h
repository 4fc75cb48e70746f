#pragma once
// JPEG encoding through libjpeg-turbo.
#include <string>

#include "pictures/bitmap.h"

constexpr int jpeg_quality = 90;

// Encodes the bitmap as a baseline JPEG; false when it cannot be encoded.
bool encode_jpeg(const Bitmap& bitmap, int quality, std::string& out);
// Encodes at quality 90 and writes the file; false when either fails.
bool write_jpeg(const Bitmap& bitmap, const std::string& file_name);
