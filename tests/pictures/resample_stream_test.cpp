/*
 * Checks that prepare_picture, which streams decoded rows through the box filter, gives byte for
 * byte what decoding the whole picture and then filtering gives. This holds for every JPEG, PNG,
 * TIFF and BMP layout written by picture_writers.h. It also checks that a 12000 x 9000 JPEG is
 * prepared while peak memory grows far less than its pixels would take, and how too_large_message
 * states the size. Files are written into a TempDir, and the random generator is seeded so every
 * run repeats its sizes.
 */
#include "pictures/resample_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "picture_test_util.h"
#include "picture_writers.h"
#include "pictures/jpeg_write.h"
#include "temp_dir.h"
#include "util/files.h"

namespace {

// A picture with smooth areas, edges and noise, as photographs have.
Bitmap test_picture(int w, int h, std::mt19937& random) {
  Bitmap b(w, h);
  std::uniform_int_distribution<int> noise(0, 40);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b.row(y) + x * 3;
      p[0] = static_cast<std::uint8_t>((x * 255) / w);
      p[1] = static_cast<std::uint8_t>(((x / 7 + y / 5) % 2) ? 200 : 30);
      // The vertical ramp stays at or under 199 and the noise adds at most 40, so the sum fits a
      // byte without wrapping.
      p[2] = static_cast<std::uint8_t>((y * 200) / h + noise(random));
    }
  return b;
}

}  // namespace

TEST(PreparePicture, EveryFileLayoutGivesTheBytesOfTheWholePicture) {
  // Each layout the decoders stream (or read whole) against decoding the whole picture and
  // resample_box; the lossless ones also against the written pixels.
  TempDir dir;
  std::mt19937 random(2212);
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  enum Layout { jpeg, progressive, png, interlaced, strips, one_strip, tiles, bmp };
  const char* names[] = {"jpeg",   "progressive", "png",   "interlaced",
                         "strips", "one strip",   "tiles", "bmp"};
  for (Layout layout : {jpeg, progressive, png, interlaced, strips, one_strip, tiles, bmp}) {
    for (int i = 0; i < 8; ++i) {
      const int w = any(10, 300), h = any(10, 200);
      const Bitmap src = test_picture(w, h, random);
      std::string file = dir.folder() + "p" + std::to_string(i);
      bool written = false;
      switch (layout) {
        case jpeg:
        case progressive:
          file += ".jpg";
          written = write_file_atomic(file, jpeg_bytes(src, layout == progressive));
          break;
        case png:
        case interlaced:
          file += ".png";
          written = write_png_file(src, file, layout == interlaced);
          break;
        case strips:
        case one_strip:
        case tiles:
          file += ".tif";
          // Strips get 1 to 9 rows each, one_strip holds the whole height, and 0 selects tiles.
          // Tile sides are 16, 32 or 48, since TIFF tiles must be multiples of 16.
          written = write_tiff_file(src, file,
                                    layout == strips      ? any(1, 9)
                                    : layout == one_strip ? h
                                                          : 0,
                                    16 * any(1, 3));
          break;
        case bmp: {
          file += ".bmp";
          written = write_file_atomic(file, bmp_file_bytes(src));
          break;
        }
      }
      ASSERT_TRUE(written) << names[layout];
      // Every third picture takes fit_clamped. The others take random targets up to twice the
      // width on odd i or twice the height on even i, so both enlarging and shrinking occur.
      const PictureSize target =
          i % 3 == 0 ? fit_clamped({w, h})
                     : PictureSize{any(1, i % 2 ? 2 * w : w), any(1, i % 2 ? h : 2 * h)};
      Bitmap whole;
      ASSERT_TRUE(load_picture_file(file, whole)) << names[layout];
      // Lossless layouts must decode to exactly the written pixels before resample_box gives the
      // expected bytes.
      if (layout != jpeg && layout != progressive) {
        ASSERT_TRUE(whole.pixels == src.pixels) << names[layout] << " " << w << "x" << h;
        ASSERT_TRUE(resample_box(whole, target.width, target.height));
      } else {
        // A JPEG comes from its decoder as small as the target allows, in both paths.
        FileSource source;
        ASSERT_TRUE(source.open(file));
        DecodeStatus status;
        auto rows = open_row_decoder(PictureFormat::jpeg, source, status);
        ASSERT_TRUE(rows);
        PreparedPicture held = prepare_whole(*rows, [&](PictureSize) { return target; });
        ASSERT_EQ(held.status, DecodeStatus::ok);
        whole = std::move(held.bitmap);
      }
      // The fit callback ignores the source size and returns the chosen target.
      const PreparedPicture p = prepare_picture(file, [&](PictureSize) { return target; });
      ASSERT_EQ(p.status, DecodeStatus::ok) << names[layout];
      EXPECT_TRUE(p.bitmap.pixels == whole.pixels)
          << names[layout] << " " << w << "x" << h << " -> " << target.width << "x"
          << target.height;
    }
  }
}

TEST(PreparePicture, A108MegapixelPhotoInBoundedMemory) {
  // 12000 x 9000 was refused by the pixel cap; as a stream it needs the rows of a box, the
  // queue and the 1200 x 900 result, not the 324 MB of the source.
  TempDir dir;
  const std::string file = dir.folder() + "phone.jpg";
  {
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = 12000;
    c.image_height = 9000;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    c.dct_method = JDCT_IFAST;
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(12000 * 3);
    while (c.next_scanline < c.image_height) {
      const unsigned y = c.next_scanline;
      for (unsigned x = 0; x < 12000; ++x) {
        // Red climbs to 11999 / 47 = 255 across the width, green to 8999 / 36 = 249 down the
        // height, and blue alternates in 300-pixel squares.
        row[x * 3] = static_cast<unsigned char>(x / 47);
        row[x * 3 + 1] = static_cast<unsigned char>(y / 36);
        row[x * 3 + 2] = static_cast<unsigned char>((x / 300 + y / 300) % 2 ? 220 : 20);
      }
      JSAMPROW p = row.data();
      jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
  }
  // Resetting the peak makes VmHWM count only what prepare_picture adds, and the memory check is
  // skipped where the kernel cannot reset it.
  const bool measured = reset_peak_memory();
  const long before = status_kb("VmRSS");
  const PreparedPicture p = prepare_picture(file, fit_clamped);
  ASSERT_EQ(p.status, DecodeStatus::ok);
  EXPECT_EQ(p.source, (PictureSize{12000, 9000}));
  EXPECT_EQ(p.bitmap.width, 1200);
  EXPECT_EQ(p.bitmap.height, 900);
  // the top left box: red about x / 47 over x < 10, green y / 36 over y < 10
  EXPECT_NEAR(static_cast<int>(p.bitmap.pixel(0, 0) & 0xFF), 0, 3);
  // The box at (600, 450) covers source columns 6000 to 6009, so red is near 6000 / 47 = 127. The
  // tolerance of 3 absorbs JPEG loss.
  EXPECT_NEAR(static_cast<int>(p.bitmap.pixel(600, 450) & 0xFF), 6000 / 47, 3);
  if (measured) {
    const long grown_kb = status_kb("VmHWM") - before;
    // 24 MB is under a tenth of the 12000 x 9000 x 3 bytes of the source.
    EXPECT_LT(grown_kb, 24 * 1024) << "peak grew by " << grown_kb << " kB";
  }
}

TEST(PreparePicture, TooLargeNamesTheSize) {
  // The size is given in megapixels: 12000 x 9000 is exactly 108 and shows no fraction.
  EXPECT_EQ(too_large_message({12000, 9000}), "Kuva on liian suuri (108 megapikseli\xe4).");
  // 20000 x 5025 = 100 500 000 pixels, shown with one decimal after a comma.
  EXPECT_EQ(too_large_message({20000, 5025}), "Kuva on liian suuri (100,5 megapikseli\xe4).");
}
