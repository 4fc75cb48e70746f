// A picture address found on a website page: the full-size address never crashes,
// whatever the page piece holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pictures/marketplace_pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  palautakokourl("https://www.tuvora.fi/", text);
  return 0;
}
