// Fuzz target: the TIFF decoder on any bytes, then the box filter on what it gives.
#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz_decoder(PictureFormat::tiff, data, size);
}
