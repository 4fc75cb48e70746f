// make_photo OUT.jpg [W H]: a photograph-like picture (sky, hills, textured ground, a few
// round shapes) from a fixed seed, so every run of the benchmark has the same input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pictures/bitmap.h"
#include "pictures/jpeg_write.h"
#include "util/files.h"

namespace {

// Multiplies the coordinates and seed by large odd constants and mixes with xor-shifts; unsigned
// arithmetic wraps, so the value is defined for any input and the same on every run.
std::uint32_t hash(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                    static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Smooth value noise in 0..1 with a grid of `cell` pixels.
double noise(double x, double y, double cell, int seed) {
  const double gx = x / cell, gy = y / cell;
  const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
  double fx = gx - ix, fy = gy - iy;
  // Smoothstep 3t² - 2t³ flattens the blend at cell edges so no grid lines show; for example fx =
  // 0.25 becomes 0.0625 * 2.5 = 0.15625, and 0.5 stays 0.5.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  // The low 16 bits of the hash, divided by 65535, give a corner value from 0 to 1.
  auto v = [&](int a, int b) { return (hash(a, b, seed) & 0xFFFF) / 65535.0; };
  const double top = v(ix, iy) * (1 - fx) + v(ix + 1, iy) * fx;
  const double bottom = v(ix, iy + 1) * (1 - fx) + v(ix + 1, iy + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

// Adds five octaves, halving the cell and scaling the weight by 0.55 each time; dividing by the
// weight sum (about 2.11) keeps the result in 0..1, and seed + octave gives each layer its own
// lattice.
double fractal(double x, double y, double cell, int seed) {
  double sum = 0, weight = 0, w = 1;
  for (int octave = 0; octave < 5; ++octave, cell /= 2, w *= 0.55) {
    sum += w * noise(x, y, cell, seed + octave);
    weight += w;
  }
  return sum / weight;
}

// Pins values to 0..255 before the cast, which drops the fraction.
std::uint8_t clamp(double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: make_photo OUT.jpg [W H]\n", stderr);
    return 2;
  }
  // W and H are used only when both are given; a non-numeric argument gives 0 from atoi.
  const int w = argc > 3 ? std::atoi(argv[2]) : 4000;
  const int h = argc > 3 ? std::atoi(argv[3]) : 3000;
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = b.row(y);
    for (int x = 0; x < w; ++x) {
      const double fy = static_cast<double>(y) / h;
      // The horizon depends only on x and lies between 0.39 and 0.51 of the height, which gives a
      // continuous hill line.
      const double horizon = 0.45 + 0.12 * fractal(x, 0, w / 3.0, 7) - 0.06;
      double r, g, bl;
      if (fy < horizon) {
        const double cloud = fractal(x, y, w / 6.0, 11);
        // Clouds appear only where the noise is above 0.55, and their strength c rises from 0 to
        // at most 0.45 * 2.2 = 0.99.
        const double c = cloud > 0.55 ? (cloud - 0.55) * 2.2 : 0;
        r = 90 + 80 * fy + 165 * c;
        g = 150 + 60 * fy + 105 * c;
        bl = 235 - 20 * fy + 20 * c;
      } else {
        const double t = fractal(x, y, w / 40.0, 23);
        const double fine = noise(x, y, 3.0, 31) - 0.5;
        r = 60 + 90 * t + 40 * fine;
        g = 90 + 100 * t + 40 * fine - 30 * (fy - horizon);
        bl = 30 + 40 * t + 30 * fine;
      }
      // a few round objects with shading
      for (int k = 0; k < 6; ++k) {
        // Six discs whose centre, radius and colour come from hash with seed 5, so they are the
        // same on every run: centres fall in the lower 0.55..0.95 of the height, radii are 3 to 9
        // % of the width, and a later disc paints over an earlier one.
        const double cx = (hash(k, 1, 5) % 1000) / 1000.0 * w;
        const double cy = (0.55 + (hash(k, 2, 5) % 400) / 1000.0) * h;
        const double rad = (0.03 + (hash(k, 3, 5) % 60) / 1000.0) * w;
        const double d = std::hypot(x - cx, y - cy) / rad;
        if (d < 1) {
          // Shade is 1 at the centre and 0.6 at the rim, which makes the disc look round.
          const double shade = 0.6 + 0.4 * std::sqrt(1 - d * d);
          r = (hash(k, 4, 5) % 200 + 40) * shade;
          g = (hash(k, 5, 5) % 200 + 40) * shade;
          bl = (hash(k, 6, 5) % 200 + 40) * shade;
        }
      }
      // Channels are stored blue, green, red in the row.
      row[x * 3 + 0] = clamp(bl);
      row[x * 3 + 1] = clamp(g);
      row[x * 3 + 2] = clamp(r);
    }
  }
  std::string jpeg;
  if (!encode_jpeg(b, 92, jpeg) || !write_file_atomic(argv[1], jpeg)) {
    std::fputs("make_photo: cannot write the picture\n", stderr);
    return 1;
  }
  return 0;
}
