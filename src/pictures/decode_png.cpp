// PNG through libpng, row by row; interlaced files are read whole. libpng reports errors
// through png_error, which jumps back to the setjmp of the running step; the steps keep
// only plain C data across the jump.
#include <png.h>

#include <cstring>
#include <vector>

#include "pictures/decode_rows.h"

namespace {

// A short read raises png_error, which jumps back to the running step's setjmp, so a truncated
// file ends that step with false.
void read_source(png_structp png, png_bytep out, std::size_t n) {
  auto* s = static_cast<ByteSource*>(png_get_io_ptr(png));
  if (s->read(out, n) != n) png_error(png, "unexpected end of file");
}

// fail jumps to png_jmpbuf; ignore drops warnings.
void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore(png_structp, png_const_charp) {}

// Deflate packs at most 1032 bytes into one, so a file shorter than its rows over that
// cannot hold them.
constexpr std::uint64_t max_deflate_ratio = 1032;

// start must run first: it reads the header and, for interlaced files, the whole picture into
// whole_; plain files are then pulled a row at a time through bgra_.
class PngRows : public RowDecoder {
 public:
  // When either creation fails, the pointer stays null and start reports unreadable.
  PngRows() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngRows() override {
    if (png_ != nullptr) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }
  PngRows(const PngRows&) = delete;
  PngRows& operator=(const PngRows&) = delete;

  DecodeStatus start(ByteSource& source, std::int64_t max_whole_pixels) {
    if (png_ == nullptr || info_ == nullptr) return DecodeStatus::unreadable;
    if (!read_header(source)) return DecodeStatus::unreadable;
    // read_header returns true before setting any transforms when a side exceeds 65535, so this
    // refusal must come before anything else reads rows.
    if (width_ > 65535 || height_ > 65535) return DecodeStatus::too_large;
    // Each stored row has one filter byte before its data: 1000 rows of 3000 bytes make 3,001,000
    // bytes, so the file needs at least 2908.
    const std::uint64_t raw = static_cast<std::uint64_t>(height_) * (1 + file_row_bytes_);
    if (source.size() < raw / max_deflate_ratio) return DecodeStatus::unreadable;
    // One row buffer, reused for every row of a plain file.
    bgra_.resize(static_cast<std::size_t>(width_) * 4);
    if (!interlaced_) return DecodeStatus::ok;
    // Interlaced rows come in seven passes over the whole picture.
    if (std::int64_t{width_} * height_ > max_whole_pixels) return DecodeStatus::too_large;
    Bitmap b;
    if (!read_interlaced(b)) return DecodeStatus::unreadable;
    whole_ = std::move(b);
    return DecodeStatus::ok;
  }

  bool read_rows(std::uint8_t* out, int count) override {
    // failed_ stays true when png_error jumps out, so every later call returns false.
    if (failed_ || interlaced_) return false;
    failed_ = true;
    if (setjmp(png_jmpbuf(png_))) return false;
    const std::size_t stride = static_cast<std::size_t>(width_) * 3;
    for (int k = 0; k < count; ++k) {
      png_read_row(png_, bgra_.data(), nullptr);
      from_bgra(bgra_.data(), out + stride * k);
    }
    failed_ = false;
    return true;
  }

  // read_all_rows moves the picture out of whole_.
  Bitmap* whole() override { return interlaced_ ? &whole_ : nullptr; }

 private:
  // Reads the header and sets the transforms to 8-bit BGRA.
  bool read_header(ByteSource& source) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_set_read_fn(png_, &source, read_source);
    png_read_info(png_, info_);
    const png_uint_32 w = png_get_image_width(png_, info_);
    const png_uint_32 h = png_get_image_height(png_, info_);
    // These limits keep the casts to int in range.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    if (w > 65535 || h > 65535) return true;
    file_row_bytes_ = png_get_rowbytes(png_, info_);
    interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    // Palette, low bit depths and tRNS expand to 8 bits, 16 bits scale down, grey becomes RGB, the
    // order becomes BGR, and a 0xFF alpha is added where missing.
    png_set_expand(png_);
    png_set_scale_16(png_);
    png_set_gray_to_rgb(png_);
    png_set_bgr(png_);
    png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image run all seven passes.
    if (interlaced_) png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    // The transforms must give exactly 4 bytes a pixel, the layout from_bgra reads; anything else
    // counts as unreadable.
    return png_get_rowbytes(png_, info_) == static_cast<std::size_t>(w) * 4;
  }

  bool read_interlaced(Bitmap& b) {
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    // width * 4 * height bytes; start has already capped width * height at max_whole_pixels.
    std::vector<unsigned char> bgra(stride * height_);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) rows[y] = bgra.data() + y * stride;
    if (!read_image(rows.data())) return false;
    b.set_size(width_, height_);
    for (int y = 0; y < height_; ++y) from_bgra(rows[y], b.row(y));
    return true;
  }

  bool read_image(png_bytepp rows) {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_read_image(png_, rows);
    return true;
  }

  // Drops the alpha byte, passing each channel through over_white together with that pixel's
  // alpha.
  void from_bgra(const unsigned char* s, std::uint8_t* d) const {
    for (int x = 0; x < width_; ++x, s += 4, d += 3) {
      d[0] = over_white(s[0], s[3]);
      d[1] = over_white(s[1], s[3]);
      d[2] = over_white(s[2], s[3]);
    }
  }

  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  bool interlaced_ = false;
  std::uint64_t file_row_bytes_ = 0;
  bool failed_ = false;
  std::vector<unsigned char> bgra_;
  Bitmap whole_;
};

}  // namespace

// claimed receives the header size even when the status is not ok; the decoder is returned only on
// ok.
std::unique_ptr<RowDecoder> open_png_rows(ByteSource& source, std::int64_t max_whole_pixels,
                                          ClaimedSize& claimed, DecodeStatus& status) {
  auto rows = std::make_unique<PngRows>();
  status = rows->start(source, max_whole_pixels);
  claimed = {rows->width(), rows->height()};
  if (status != DecodeStatus::ok) return nullptr;
  return rows;
}

// max_pixels caps the whole-read interlaced case and, through the check below, the size of plain
// files too.
bool decode_png(std::string_view bytes, Bitmap& out, std::int64_t max_pixels) {
  MemorySource source(bytes);
  DecodeStatus status;
  ClaimedSize claimed;
  auto rows = open_png_rows(source, max_pixels, claimed, status);
  if (!rows || std::int64_t{rows->width()} * rows->height() > max_pixels) return false;
  return read_all_rows(*rows, out);
}
