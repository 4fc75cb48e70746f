#pragma once
// Small helpers shared by the picture tests.
#include <cstdlib>
#include <fstream>
#include <string>

#include "pictures/bitmap.h"
#include "test_paths.h"

inline std::string picture_fixture(const std::string& name) {
  return std::string(VORKALO_FIXTURES) + "/pictures/" + name;
}

// Mean absolute difference per channel of two bitmaps of the same size.
inline double mean_difference(const Bitmap& a, const Bitmap& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 1e9;
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(a.pixels[i] - b.pixels[i]);
  return sum / static_cast<double>(a.pixels.size());
}

// Mean absolute difference inside a rectangle.
inline double region_difference(const Bitmap& a, const Bitmap& b, int x0, int y0, int x1, int y1) {
  double sum = 0;
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      for (int k = 0; k < 3; ++k, ++n) sum += std::abs(a.row(y)[x * 3 + k] - b.row(y)[x * 3 + k]);
  return n ? sum / static_cast<double>(n) : 0;
}

// A field of /proc/self/status in kB, -1 when missing.
inline long status_kb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string k = std::string(key) + ":";
  while (std::getline(in, line))
    if (line.rfind(k, 0) == 0) return std::stol(line.substr(k.size()));
  return -1;
}

// Sets the peak resident memory (VmHWM) back to the present; false where the kernel cannot.
inline bool reset_peak_memory() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return out.good() && status_kb("VmHWM") >= 0;
}
