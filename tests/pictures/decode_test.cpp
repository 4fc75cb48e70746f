/*
 * Tests the picture decoders. Each fixture format is compared with a PNG reference, and the tests
 * check transparency over white, decoder choice by file extension, refusal of unreadable or
 * too-small pictures, and that cut or bit-flipped bytes do not crash a decoder. They also check
 * that headers claiming far more pixels than the file holds are refused without a large rise in
 * peak memory. Small writers in the anonymous namespaces build BMP, PNG, TIFF, GIF and JPEG bytes
 * by hand for the size and forgery cases. Files go through openpicture, which picks the decoder
 * from the file name, while raw bytes go through decode_picture with an explicit format.
 */
#include "pictures/decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "picture_test_util.h"
#include "picture_writers.h"
#include "temp_dir.h"
#include "util/files.h"

namespace {

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's fatal assertions only work in functions
// returning void. On failure the empty bitmap then fails the caller's size checks.
Bitmap reference() {
  Bitmap b;
  EXPECT_TRUE(openpicture(picture_fixture("photo.png"), b));
  return b;
}

// A 24-bit BMP of the given size, every pixel the same colour.
std::string bmp_bytes(int w, int h) {
  // BMP rows are padded to a multiple of four bytes: w = 9 gives 27 bytes of pixels, which rounds
  // up to 28.
  const int stride = (w * 3 + 3) / 4 * 4;
  // 54 bytes of headers (14 for the file header, 40 for the info header) come before the pixel
  // rows.
  std::string b(54 + stride * h, '\0');
  // Copies the value's four bytes, in host order, into the header at the given offset.
  auto put32 = [&](int at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  // One colour plane and 24 bits per pixel. The zero-filled remainder leaves the compression field
  // at zero, and the positive height means rows run bottom-up.
  b[26] = 1, b[28] = 24;
  // Every byte is 0x80, so each pixel is grey 128, 128, 128, and the padding bytes do not matter.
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
    // A format whose decoder is not built in is logged and skipped instead of failing the test.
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
  // Fully transparent pixels are composited over white, while the opaque blue at (20, 15) keeps
  // its colour.
  EXPECT_EQ(b.pixel(0, 0), clWhite);
  EXPECT_EQ(b.pixel(20, 15), rgb(0, 0, 255));
}

TEST(Decode, ExtensionChoosesTheDecoderInAnyCase) {
  EXPECT_EQ(format_of_file("a/b.JPG"), PictureFormat::jpeg);
  EXPECT_EQ(format_of_file("x.Jpeg"), PictureFormat::jpeg);
  EXPECT_EQ(format_of_file("x.TIFF"), PictureFormat::tiff);
  EXPECT_EQ(format_of_file("kuva.gif"), PictureFormat::gif);
  EXPECT_EQ(format_of_file("kuva"), PictureFormat::unknown);
  // The extension is taken only from the last path component, so a folder named like a picture
  // does not count.
  EXPECT_EQ(format_of_file("dir.png/kuva"), PictureFormat::unknown);
  EXPECT_EQ(format_of_file("kuva.pcx"), PictureFormat::unknown);
}

TEST(Decode, UnreadableFilesGiveFalseAndLeaveTheBitmap) {
  TempDir dir;
  const std::string wrong_ext = dir.folder() + "photo.txt";
  const std::string png_as_jpg = dir.folder() + "photo.jpg";
  std::filesystem::copy_file(picture_fixture("photo.png"), wrong_ext);
  // A PNG named .jpg fails: the decoder is chosen from the extension, not from the content.
  std::filesystem::copy_file(picture_fixture("photo.png"), png_as_jpg);
  // The bitmap starts at 3 x 3 so the test can see that a failed open leaves it unchanged.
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
    // Cuts to nothing, to ten bytes, to a third and to all but the last byte. The results are
    // ignored, since only returning at all is tested.
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, bytes.size() / 3, bytes.size() - 1}) {
      Bitmap b;
      decode_picture(format, std::string_view(bytes).substr(0, cut), b);
    }
    // A step of size / 7 + 1 flips about seven bytes spread across the file, starting with the
    // first. The + 1 keeps the step above zero for files shorter than seven bytes.
    for (std::size_t at = 0; at < bytes.size(); at += bytes.size() / 7 + 1) {
      std::string broken = bytes;
      // XOR with 0x5A flips four bits of the byte.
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
  // A side below ten pixels is refused, and 10 x 10 is accepted. The file name carries the size,
  // so each case writes its own file.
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
  // A header claiming far more than the file's bytes can hold must not take gigabytes.
  std::string bytes;
  ASSERT_TRUE(read_file(picture_fixture("photo.jpg"), bytes));
  // This is the baseline start-of-frame marker. Height and width follow as big-endian 16-bit
  // fields five and seven bytes after it, behind the segment length and the sample precision.
  const std::size_t sof = bytes.find("\xff\xc0");
  ASSERT_NE(sof, std::string::npos);
  // Even k writes 0xEA and odd k writes 0x60, so both fields read 0xEA60, a claimed 60000 x 60000
  // picture.
  for (int k = 0; k < 4; ++k) bytes[sof + 5 + k] = static_cast<char>(k % 2 ? 0x60 : 0xEA);
  Bitmap out;
  EXPECT_FALSE(decode_picture(PictureFormat::jpeg, bytes, out));
}

namespace {

// Standard CRC-32 as PNG chunks use it: the reflected polynomial 0xEDB88320, an all-ones start and
// a final inversion.
std::uint32_t crc32_of(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFF;
  for (unsigned char b : bytes) {
    c ^= b;
    // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Big-endian, the byte order PNG uses for chunk lengths and sizes.
std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// Little-endian helpers for the TIFF and GIF headers; le32 writes the low 16 bits followed by the
// high 16 bits.
std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// PNG header of a 10000 x 10000 RGB picture and the start of its data.
std::string cut_png() {
  // The IHDR data holds the width, the height, bit depth 8, colour type 2 (RGB), and zero for the
  // compression, filter and interlace methods.
  const std::string ihdr = "IHDR" + be32(10000) + be32(10000) + std::string("\x08\x02\0\0\0", 5);
  std::string f = "\x89PNG\r\n\x1a\n";
  // The chunk length and CRC are correct, so the header itself is valid and the refusal has to
  // come from the missing data.
  f += be32(13) + ihdr + be32(crc32_of(ihdr));
  // The IDAT chunk claims 100000 bytes, but only six follow and the file ends there.
  f += be32(100000) + "IDAT" + std::string("\x78\x9c\x62\x60\x60\x60", 6);
  return f;
}

// A grey 10000 x 10000 TIFF whose one strip lies past the end of the 128 bytes.
std::string cut_tiff() {
  // Little-endian TIFF: the byte order mark, magic number 42, and the first directory at offset 8,
  // which holds nine entries.
  std::string f = "II" + le16(42) + le32(8) + le16(9);
  auto entry = [&](unsigned tag, unsigned type, std::uint32_t value) {
    // Each entry is 12 bytes with a count of one. A SHORT (type 3) value sits in the low two bytes
    // of the value field, padded with zero, while a LONG (type 4) fills the whole field.
    f += le16(tag) + le16(type) + le32(1) + (type == 3 ? le16(value) + le16(0) : le32(value));
  };
  entry(256, 4, 10000);      // width
  entry(257, 4, 10000);      // length
  entry(258, 3, 8);          // bits per sample
  entry(259, 3, 1);          // no compression
  entry(262, 3, 1);          // black is zero
  entry(273, 4, 200);        // strip offset
  entry(277, 3, 1);          // samples per pixel
  entry(278, 4, 10000);      // rows per strip
  entry(279, 4, 100000000);  // strip bytes
  // A zero next-directory offset ends the chain. The directory ends at byte 8 + 2 + 9 * 12 + 4 =
  // 122, and the resize pads the file to 128 bytes.
  f += le32(0);
  f.resize(128, '\0');
  return f;
}

// A 10000 x 10000 screen with one 1 x 1 frame: 35 bytes.
std::string tiny_gif() {
  // The GIF header is followed by a 13-byte screen descriptor announcing a two-entry global colour
  // table, then that six-byte table, a 1 x 1 image descriptor, its data and the trailer. Only the
  // screen size claims 10000 x 10000: 35 bytes in all.
  return "GIF89a" + le16(10000) + le16(10000) + std::string("\x80\0\0", 3) +
         std::string("\0\0\0\xff\xff\xff", 6) + "," + le16(0) + le16(0) + le16(1) + le16(1) +
         std::string("\0\x02\x02\x44\x01\0;", 7);
}

// A progressive JPEG's first 519 bytes with its header saying 10000 x 10000.
std::string forged_progressive() {
  // Varied pixel values, wrapping through the uint8_t cast, so the encoder produces real scan
  // data.
  Bitmap b(64, 64);
  for (std::size_t i = 0; i < b.pixels.size(); ++i) b.pixels[i] = static_cast<std::uint8_t>(i * 7);
  std::string f = jpeg_bytes(b, true);
  // This is the progressive start-of-frame marker. If the writer produced none, the empty result
  // fails the test's non-empty check.
  const std::size_t sof = f.find("\xff\xc2");
  if (sof == std::string::npos) return {};
  // 0x2710 is 10000, so height and width both become 10000.
  f.replace(sof + 5, 4, std::string("\x27\x10\x27\x10", 4));
  // Cuts the file to at most 519 bytes; shorter output is kept whole.
  f.resize(std::min<std::size_t>(f.size(), 519));
  return f;
}

}  // namespace

TEST(Decode, CutOrForgedFilesAreRefusedWithoutReservingMemory) {
  std::string photo;
  ASSERT_TRUE(read_file(picture_fixture("photo.jpg"), photo));
  // The fixture must end in the JPEG end-of-image marker, so dropping two bytes removes exactly
  // that marker, and such a file is still expected to open.
  ASSERT_EQ(photo.substr(photo.size() - 2), "\xff\xd9");
  struct Case {
    const char* what;
    const char* name;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"JPEG cut to a third", "third.jpg", photo.substr(0, photo.size() / 3), false},
      {"JPEG without its end marker", "noend.jpg", photo.substr(0, photo.size() - 2), true},
      {"forged progressive JPEG", "forged.jpg", forged_progressive(), false},
      {"cut PNG", "cut.png", cut_png(), false},
      {"cut TIFF", "cut.tif", cut_tiff(), false},
      {"35-byte GIF", "tiny.gif", tiny_gif(), false},
  };
  TempDir dir;
  // Reports whether peak memory can be measured. If it cannot, the decode results are still
  // checked but the memory limit is skipped.
  const bool measured = reset_peak_memory();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.bytes.empty());
    const std::string file = dir.folder() + c.name;
    ASSERT_TRUE(write_file_atomic(file, c.bytes));
    // Resetting right before each open makes the peak reflect this decode only.
    reset_peak_memory();
    const long before = status_kb("VmRSS");
    Bitmap b;
    EXPECT_EQ(openpicture(file, b), c.ok);
    if (measured) {
      // VmHWM and VmRSS are the peak and current resident sizes in kilobytes, so the decode may
      // raise the peak by less than 32 MiB.
      EXPECT_LT(status_kb("VmHWM") - before, 32 * 1024);
    }
  }
}
