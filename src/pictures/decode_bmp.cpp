// The program's own BMP reader: Windows and OS/2 headers, 1, 4, 8, 16, 24 and 32 bits,
// bit fields and the RLE8 and RLE4 packings. Every read is checked against the file size.
#include <array>
#include <cstring>
#include <vector>

#include "pictures/decode.h"

namespace {

// Reads little-endian values from the file bytes; callers check has() first, as u8, u16 and u32 do
// no check of their own.
struct Reader {
  const unsigned char* data;
  std::size_t size;
  // Written as n <= size - pos so that a huge pos or n cannot overflow the sum.
  bool has(std::size_t pos, std::size_t n) const { return pos <= size && n <= size - pos; }
  unsigned u8(std::size_t pos) const { return data[pos]; }
  unsigned u16(std::size_t pos) const { return data[pos] | (data[pos + 1] << 8); }
  std::uint32_t u32(std::size_t pos) const {
    return data[pos] | (data[pos + 1] << 8) | (data[pos + 2] << 16) |
           (static_cast<std::uint32_t>(data[pos + 3]) << 24);
  }
};

// One channel of a bit-field pixel, scaled to 0..255.
struct Field {
  int shift = 0;
  int bits = 0;
  // Finds the lowest run of set bits: 0x03E0 gives shift 5 and bits 5; bits above a gap in the
  // mask are ignored.
  explicit Field(std::uint32_t mask) {
    if (mask == 0) return;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++bits;
    }
  }
  std::uint8_t get(std::uint32_t v) const {
    if (bits == 0) return 0;
    const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    const std::uint64_t x = (v >> shift) & max;
    // Rounds to the nearest 0..255: with 5 bits, max is 31, so 31 becomes 255 and 16 becomes (4080
    // + 15) / 31 = 132.
    return static_cast<std::uint8_t>((x * 255 + max / 2) / max);
  }
};

constexpr unsigned bi_rgb = 0, bi_rle8 = 1, bi_rle4 = 2, bi_bitfields = 3, bi_alphabitfields = 6;

bool decode_rle(const Reader& r, std::size_t pos, bool four, const std::vector<Color>& palette,
                int width, int height, bool bottom_up, Bitmap& out) {
  // Pixels outside the picture are dropped, so a move or an overlong run cannot write past the
  // bitmap; y counts stored rows and is flipped for bottom-up files.
  auto put = [&](int x, int y, unsigned index) {
    if (x < 0 || x >= width || y < 0 || y >= height) return;
    const Color c = index < palette.size() ? palette[index] : clBlack;
    out.set_pixel(x, bottom_up ? height - 1 - y : y, c);
  };
  // Pixels the packing never reaches, skipped by a move or left after an early end, show palette
  // entry 0.
  out.fill(palette.empty() ? clBlack : palette[0]);
  int x = 0, y = 0;
  while (r.has(pos, 2)) {
    const unsigned n = r.u8(pos), v = r.u8(pos + 1);
    pos += 2;
    if (n > 0) {
      // An encoded run repeats one byte, or for RLE4 alternates its high and low nibbles: n = 5, v
      // = 0x12 gives 1, 2, 1, 2, 1.
      for (unsigned i = 0; i < n; ++i, ++x) put(x, y, four ? ((i & 1) ? v & 15 : v >> 4) : v);
      continue;
    }
    if (v == 0) {  // end of line
      x = 0;
      ++y;
    } else if (v == 1) {  // end of picture
      return true;
    } else if (v == 2) {  // move
      if (!r.has(pos, 2)) return false;
      x += static_cast<int>(r.u8(pos));
      y += static_cast<int>(r.u8(pos + 1));
      pos += 2;
    } else {  // v literal pixels, padded to whole 16-bit words
      // For RLE4, v = 5 pixels take 3 bytes, and the padding below moves pos on by 4.
      const std::size_t bytes = four ? (v + 1) / 2 : v;
      if (!r.has(pos, bytes)) return false;
      for (unsigned i = 0; i < v; ++i, ++x) {
        const unsigned b = r.u8(pos + (four ? i / 2 : i));
        put(x, y, four ? ((i & 1) ? b & 15 : b >> 4) : b);
      }
      pos += bytes + (bytes & 1);
    }
    if (y >= height) return true;
  }
  return true;  // a missing end mark leaves the rest as it was
}

}  // namespace

bool decode_bmp(std::string_view bytes, Bitmap& out, std::int64_t max_pixels) {
  const Reader r{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
  // The 14-byte file header plus the 4-byte size of the info header must be present.
  if (!r.has(0, 18) || r.u8(0) != 'B' || r.u8(1) != 'M') return false;
  const std::uint32_t offset = r.u32(10);
  const std::uint32_t header = r.u32(14);
  std::int64_t width = 0, height = 0;
  unsigned bpp = 0, compression = bi_rgb;
  std::uint32_t colours_used = 0;
  std::uint32_t masks[3] = {0, 0, 0};
  bool core = false;
  // The 12-byte OS/2 header has 16-bit unsigned sizes and no compression field, so compression
  // stays bi_rgb.
  if (header == 12) {
    if (!r.has(14, 12)) return false;
    core = true;
    width = r.u16(18);
    height = r.u16(20);
    bpp = r.u16(24);
  } else if (header >= 40 && header <= 1024) {
    if (!r.has(14, header)) return false;
    width = static_cast<std::int32_t>(r.u32(18));
    height = static_cast<std::int32_t>(r.u32(22));
    bpp = r.u16(28);
    compression = r.u32(30);
    colours_used = r.u32(46);
    if (compression == bi_bitfields || compression == bi_alphabitfields) {
      // Masks follow a 40-byte header, or sit inside a larger one.
      const std::size_t at = 54;
      if (!r.has(at, 12)) return false;
      for (int i = 0; i < 3; ++i) masks[i] = r.u32(at + 4 * i);
    }
  } else {
    return false;
  }
  // A negative height marks rows stored top to bottom: -100 means 100 rows, first row on top.
  const bool bottom_up = height > 0;
  if (height < 0) height = -height;
  if (!size_allowed(width, height, max_pixels)) return false;
  const int w = static_cast<int>(width), h = static_cast<int>(height);

  // Palette.
  std::vector<Color> palette;
  if (bpp <= 8) {
    if (bpp != 1 && bpp != 4 && bpp != 8) return false;
    // Zero colours used means the full 2^bpp; more than 256 are clipped, and entries past the end
    // of the file are dropped, but at least one must remain.
    std::size_t count = colours_used ? colours_used : (1u << bpp);
    if (count > 256) count = 256;
    std::size_t at = 14 + header;
    // Skips the three masks that follow a 40-byte header.
    if (!core && header == 40 && (compression == bi_bitfields)) at += 12;
    // OS/2 entries are 3 bytes blue, green, red; Windows entries have a fourth byte that is not
    // read.
    const std::size_t entry = core ? 3 : 4;
    for (std::size_t i = 0; i < count && r.has(at + i * entry, 3); ++i) {
      const std::size_t p = at + i * entry;
      palette.push_back(rgb(r.u8(p + 2), r.u8(p + 1), r.u8(p)));
    }
    if (palette.empty()) return false;
  }

  Bitmap b(w, h);
  if (compression == bi_rle8 || compression == bi_rle4) {
    // RLE data starts at the pixel offset of the file header, like unpacked rows.
    if ((compression == bi_rle8 && bpp != 8) || (compression == bi_rle4 && bpp != 4)) return false;
    if (!decode_rle(r, offset, compression == bi_rle4, palette, w, h, bottom_up, b)) return false;
    out = std::move(b);
    return true;
  }
  const bool fields = compression == bi_bitfields || compression == bi_alphabitfields;
  if (compression != bi_rgb && !fields) return false;
  if (fields && bpp != 16 && bpp != 32) return false;
  if (!fields) {
    if (bpp == 16) {
      // Without bit fields, 16-bit pixels are 5-5-5 and 32-bit pixels 8-8-8 with the top byte
      // unread; 24-bit pixels are read as bytes and use no mask.
      masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bpp == 32) {
      masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    }
  }
  const Field red(masks[0]), green(masks[1]), blue(masks[2]);
  // Rows are padded to 4 bytes: w = 3 at 24 bits uses 9 bytes and strides 12.
  const std::size_t stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  // Only the last row needs its used bytes, not its padding: w = 3, h = 2 at 24 bits needs 12 + 9
  // = 21 bytes from the offset; size_allowed has made h at least 1.
  if (!r.has(offset, stride * (h - 1) + (static_cast<std::size_t>(w) * bpp + 7) / 8)) return false;
  for (int y = 0; y < h; ++y) {
    const unsigned char* s = r.data + offset + stride * y;
    std::uint8_t* d = b.row(bottom_up ? h - 1 - y : y);
    for (int x = 0; x < w; ++x, d += 3) {
      Color c = 0;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          const unsigned per = 8 / bpp;
          const unsigned byte = s[x / per];
          // The leftmost pixel sits in the high bits: at 4 bits, x = 2 shifts by 4 and x = 3 by 0
          // within byte s[1].
          const unsigned shift = 8 - bpp * (x % per + 1);
          const unsigned index = (byte >> shift) & ((1u << bpp) - 1);
          c = index < palette.size() ? palette[index] : clBlack;
          break;
        }
        case 16: {
          const std::uint32_t v = s[x * 2] | (s[x * 2 + 1] << 8);
          c = rgb(red.get(v), green.get(v), blue.get(v));
          break;
        }
        case 24:
          c = rgb(s[x * 3 + 2], s[x * 3 + 1], s[x * 3]);
          break;
        case 32: {
          const std::uint32_t v = s[x * 4] | (s[x * 4 + 1] << 8) | (s[x * 4 + 2] << 16) |
                                  (static_cast<std::uint32_t>(s[x * 4 + 3]) << 24);
          c = rgb(red.get(v), green.get(v), blue.get(v));
          break;
        }
      }
      // Stores c in the blue, green, red byte order that Bitmap::set_pixel uses.
      d[0] = (c >> 16) & 0xFF;
      d[1] = (c >> 8) & 0xFF;
      d[2] = c & 0xFF;
    }
  }
  out = std::move(b);
  return true;
}
