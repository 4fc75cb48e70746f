// Large JPEGs shrink while they are decoded: the decoder makes 1/2, 1/4 or 1/8 of the
// picture and the box filter the rest. Measured against the exact box filter of the full
// decode over photograph-like pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "picture_writers.h"
#include "pictures/decode.h"
#include "pictures/decode_rows.h"
#include "pictures/resample.h"
#include "pictures/resample_stream.h"
#include "pictures/text_render.h"
#include "temp_dir.h"
#include "util/files.h"

namespace {

std::uint8_t clamp_byte(double v) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

enum class Scene { noise, stripes, text, gradients };

// The kinds of content where shrinking differs most from a plain average: sensor noise on a
// smooth scene, fine stripes (fabric, fences, blinds) at periods of 2 to 7 pixels, printed
// text, and slow gradients (sky, studio backgrounds).
Bitmap scene(Scene kind, int w, int h) {
  Bitmap b(w, h);
  std::mt19937 random(31);
  std::normal_distribution<double> grain(0, 12);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* p = b.row(y);
    for (int x = 0; x < w; ++x, p += 3) {
      const double fx = static_cast<double>(x) / w, fy = static_cast<double>(y) / h;
      double r = 0, g = 0, bl = 0;
      switch (kind) {
        case Scene::noise: {
          const double base = 120 + 60 * std::sin(fx * 7) * std::cos(fy * 5);
          r = base + 30 + grain(random);
          g = base + grain(random);
          bl = base - 30 + grain(random);
          break;
        }
        case Scene::stripes: {
          // Bands of vertical, horizontal and diagonal stripes, each band a period.
          const int band = (y * 6 / h) * 4 + x * 4 / w;
          const int period = 2 + band % 6;
          const int along = band % 3 == 0 ? x : band % 3 == 1 ? y : x + y;
          const bool dark = (along % period) < period / 2;
          r = dark ? 40 : 215;
          g = dark ? 50 : 200;
          bl = dark ? 70 : 180;
          break;
        }
        case Scene::text:
          r = g = bl = 235 - 20 * fy;  // paper
          break;
        case Scene::gradients:
          r = 255 * fx;
          g = 255 * fy;
          bl = 128 + 127 * std::cos(std::hypot(fx - 0.5, fy - 0.4) * 9);
          break;
      }
      p[0] = clamp_byte(bl);
      p[1] = clamp_byte(g);
      p[2] = clamp_byte(r);
    }
  }
  if (kind == Scene::text) {
    // Lines of printed text from small print to headings, dark ink on the paper.
    int y = 10;
    for (int points = 9; y < h - 10; points = points >= 48 ? 9 : points + 5) {
      const TextMask m = render_text("Myyd\xe4\xe4n hyv\xe4kuntoinen py\xf6r\xe4 1234 kpl", points);
      if (m.width == 0) break;  // no font: the paper alone
      for (int x0 = 5; x0 < w; x0 += m.width + 20)
        for (int ty = 0; ty < m.height && y + ty < h; ++ty)
          for (int tx = 0; tx < m.width && x0 + tx < w; ++tx) {
            const unsigned a = m.at(tx, ty);
            std::uint8_t* p = b.row(y + ty) + (x0 + tx) * 3;
            for (int k = 0; k < 3; ++k)
              p[k] = static_cast<std::uint8_t>((p[k] * (255 - a) + 20 * a) / 255);
          }
      y += m.height + 4;
    }
  }
  return b;
}

double psnr(const Bitmap& a, const Bitmap& b) {
  if (a.width != b.width || a.height != b.height) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const double d = a.pixels[i] - b.pixels[i];
    sum += d * d;
  }
  const double mse = sum / static_cast<double>(a.pixels.size());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The size the decoder delivers for a target.
PictureSize decoded_size(const std::string& file, PictureSize target) {
  FileSource source;
  if (!source.open(file)) return {};
  DecodeStatus status;
  auto rows = open_row_decoder(PictureFormat::jpeg, source, status);
  if (!rows) return {};
  rows->shrink_to_at_least(target.width, target.height);
  return {rows->width(), rows->height()};
}

}  // namespace

TEST(ShrinkWhileDecoding, LargestScaleThatStillCoversTheTarget) {
  // The decoder's sizes are the sides divided and rounded up.
  TempDir dir;
  const std::string file = dir.folder() + "p.jpg";
  ASSERT_TRUE(write_file_atomic(file, jpeg_bytes(scene(Scene::gradients, 2001, 1333), false)));
  struct Case {
    PictureSize target, decoded;
  };
  const Case cases[] = {
      {{1200, 900}, {2001, 1333}},   // under half: no scale leaves enough
      {{1001, 667}, {1001, 667}},    // exactly the half
      {{1001, 668}, {2001, 1333}},   // one row too many on the short side
      {{501, 334}, {501, 334}},      // 1/4
      {{251, 167}, {251, 167}},      // 1/8
      {{40, 30}, {251, 167}},        // never below 1/8
      {{4000, 3000}, {2001, 1333}},  // enlarging
  };
  for (const Case& c : cases)
    EXPECT_EQ(decoded_size(file, c.target), c.decoded) << c.target.width << "x" << c.target.height;
}

TEST(ShrinkWhileDecoding, CloseToTheExactFilterOfTheFullDecode) {
  // Every scene through the three scales and the filter after them, against decoding the
  // whole picture and the exact box filter. Photographs (noise on smooth shapes, gradients)
  // stay within 40 dB PSNR of it. Pixel-sharp text and stripes one to three pixels wide
  // keep detail inside the decoder's blocks that the exact filter's box edges pick up and
  // no shrunk decode holds (about 22 to 35 dB where the box is not a whole number of
  // blocks); for every scene the filter over the file's pixel grid must come as near as
  // the plain box filter of the shrunk picture would (it is up to 8 dB nearer).
  TempDir dir;
  struct Case {
    Scene scene;
    const char* name;
    bool photograph;
  };
  const Case scenes[] = {{Scene::noise, "noise", true},
                         {Scene::gradients, "gradients", true},
                         {Scene::stripes, "stripes", false},
                         {Scene::text, "text", false}};
  // From 2400 x 1800: 1/2 exactly and with the filter after it, 1/4 and the filter, 1/8
  // exactly, and 1/4 for a side the blocks do not divide.
  const PictureSize targets[] = {{1200, 900}, {800, 600}, {500, 375}, {300, 225}, {333, 250}};
  for (const Case& c : scenes) {
    const std::string file = dir.folder() + c.name + ".jpg";
    ASSERT_TRUE(write_file_atomic(file, jpeg_bytes(scene(c.scene, 2400, 1800), false)));
    Bitmap full;
    ASSERT_TRUE(load_picture_file(file, full));
    for (const PictureSize target : targets) {
      Bitmap exact = full;
      ASSERT_TRUE(resample_box(exact, target.width, target.height));
      const PreparedPicture p = prepare_picture(file, [&](PictureSize) { return target; });
      ASSERT_EQ(p.status, DecodeStatus::ok);
      EXPECT_EQ(p.source, (PictureSize{2400, 1800}));
      // the plain filter of what the decoder made
      FileSource source;
      ASSERT_TRUE(source.open(file));
      DecodeStatus status;
      auto rows = open_row_decoder(PictureFormat::jpeg, source, status);
      ASSERT_TRUE(rows);
      EXPECT_GT(rows->shrink_to_at_least(target.width, target.height), 1);
      Bitmap plain;
      ASSERT_TRUE(read_all_rows(*rows, plain));
      ASSERT_TRUE(resample_box(plain, target.width, target.height));

      const double db = psnr(p.bitmap, exact);
      const std::string what = std::string(c.name) + " -> " + std::to_string(target.width) + "x" +
                               std::to_string(target.height) + ": " + std::to_string(db) + " dB";
      EXPECT_GE(db, c.photograph ? 40.0 : 20.0) << what;
      EXPECT_GE(db, psnr(plain, exact) - 0.5) << what << ", plain box " << psnr(plain, exact);
    }
  }
}
