#include "pictures/decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "picture_test_util.h"
#include "temp_dir.h"
#include "util/files.h"

namespace {

Bitmap reference() {
  Bitmap b;
  EXPECT_TRUE(openpicture(picture_fixture("photo.png"), b));
  return b;
}

// A 24-bit BMP of the given size, every pixel the same colour.
std::string bmp_bytes(int w, int h) {
  const int stride = (w * 3 + 3) / 4 * 4;
  std::string b(54 + stride * h, '\0');
  auto put32 = [&](int at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  b[26] = 1, b[28] = 24;
  for (std::size_t i = 54; i < b.size(); ++i) b[i] = '\x80';
  return b;
}

}  // namespace

TEST(Decode, EveryFormatGivesThePicture) {
  const Bitmap ref = reference();
  ASSERT_EQ(ref.width, 160);
  ASSERT_EQ(ref.height, 120);
  struct Case {
    const char* file;
    double tolerance;  // lossy and palette formats differ a little
  } cases[] = {{"photo.bmp", 0.01}, {"photo.tif", 0.01}, {"photo.jpg", 6}, {"photo.gif", 6},
               {"palette8.bmp", 6}, {"rle.bmp", 12},     {"photo.tga", 1}, {"photo.psd", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (!format_supported(format_of_file(c.file))) {
      GTEST_LOG_(INFO) << c.file << ": no decoder in this build";
      continue;
    }
    Bitmap b;
    ASSERT_TRUE(openpicture(picture_fixture(c.file), b));
    EXPECT_LE(mean_difference(b, ref), c.tolerance);
  }
}

TEST(Decode, TransparentPartsLieOnWhite) {
  Bitmap b;
  ASSERT_TRUE(openpicture(picture_fixture("alpha.png"), b));
  EXPECT_EQ(b.pixel(0, 0), clWhite);
  EXPECT_EQ(b.pixel(20, 15), rgb(0, 0, 255));
}

TEST(Decode, ExtensionChoosesTheDecoderInAnyCase) {
  EXPECT_EQ(format_of_file("a/b.JPG"), PictureFormat::jpeg);
  EXPECT_EQ(format_of_file("x.Jpeg"), PictureFormat::jpeg);
  EXPECT_EQ(format_of_file("x.TIFF"), PictureFormat::tiff);
  EXPECT_EQ(format_of_file("kuva.gif"), PictureFormat::gif);
  EXPECT_EQ(format_of_file("kuva"), PictureFormat::unknown);
  EXPECT_EQ(format_of_file("dir.png/kuva"), PictureFormat::unknown);
  EXPECT_EQ(format_of_file("kuva.pcx"), PictureFormat::unknown);
}

TEST(Decode, UnreadableFilesGiveFalseAndLeaveTheBitmap) {
  TempDir dir;
  const std::string wrong_ext = dir.folder() + "photo.txt";
  const std::string png_as_jpg = dir.folder() + "photo.jpg";
  std::filesystem::copy_file(picture_fixture("photo.png"), wrong_ext);
  std::filesystem::copy_file(picture_fixture("photo.png"), png_as_jpg);
  Bitmap b(3, 3);
  for (const std::string& f :
       {picture_fixture("damaged.jpg"), picture_fixture("missing.png"), wrong_ext, png_as_jpg}) {
    SCOPED_TRACE(f);
    EXPECT_FALSE(openpicture(f, b));
    EXPECT_EQ(b.width, 3);
  }
}

TEST(Decode, DamagedBytesOfEveryFormatNeverCrash) {
  // Cut and flipped copies of each fixture: a decoder may give a picture or refuse, but
  // must come back.
  for (const char* f : {"photo.jpg", "photo.png", "photo.gif", "photo.tif", "photo.bmp", "rle.bmp",
                        "photo.tga", "photo.psd"}) {
    std::string bytes;
    ASSERT_TRUE(read_file(picture_fixture(f), bytes));
    const PictureFormat format = format_of_file(f);
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, bytes.size() / 3, bytes.size() - 1}) {
      Bitmap b;
      decode_picture(format, std::string_view(bytes).substr(0, cut), b);
    }
    for (std::size_t at = 0; at < bytes.size(); at += bytes.size() / 7 + 1) {
      std::string broken = bytes;
      broken[at] = static_cast<char>(broken[at] ^ 0x5A);
      Bitmap b;
      decode_picture(format, broken, b);
    }
  }
}

TEST(Decode, TenPixelRule) {
  TempDir dir;
  struct Case {
    int w, h;
    bool ok;
  } cases[] = {{9, 500, false}, {500, 9, false}, {10, 10, true}, {12, 300, true}};
  for (const Case& c : cases) {
    const std::string f =
        dir.folder() + "p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".bmp";
    ASSERT_TRUE(write_file_atomic(f, bmp_bytes(c.w, c.h)));
    Bitmap b;
    EXPECT_EQ(openpicture(f, b), c.ok) << c.w << "x" << c.h;
    if (c.ok) {
      EXPECT_EQ(b.pixel(0, 0), rgb(0x80, 0x80, 0x80));
    }
  }
}

TEST(Decode, OversizedPictureIsRefusedBeforeAllocating) {
  // libjpeg fills missing data with grey, so only the size check keeps a forged header
  // from taking gigabytes.
  std::string bytes;
  ASSERT_TRUE(read_file(picture_fixture("photo.jpg"), bytes));
  const std::size_t sof = bytes.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  for (int k = 0; k < 4; ++k) bytes[sof + 5 + k] = static_cast<char>(k % 2 ? 0x60 : 0xEA);
  Bitmap out;
  EXPECT_FALSE(decode_picture(PictureFormat::jpeg, bytes, out));
}
