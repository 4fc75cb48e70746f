// JPEG through libjpeg-turbo, row by row. libjpeg reports fatal errors by calling
// error_exit, which here jumps back with longjmp; each function that sets the jump point
// keeps only plain C data between setjmp and longjmp, and the pixel memory is the caller's.
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <vector>

#include "pictures/decode_rows.h"

namespace {

// Progressive files with thousands of scans take ages to decode; none that a camera or
// an editor writes comes near this.
constexpr int max_scans = 500;

struct ErrorJump {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

struct ScanLimit {
  jpeg_progress_mgr pub;
};

// Reads through a ByteSource. At the end of the bytes an end marker is handed to libjpeg,
// which then fills what is missing with grey; `ended` tells that this happened.
struct Source {
  jpeg_source_mgr pub;
  ByteSource* bytes;
  bool ended;
  JOCTET buffer[65536];
};

void jump_out(j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorJump*>(c->err)->jump, 1); }

// Warnings are silent, except the one that says the entropy data ran out before the
// blocks were complete: the rest of the picture would be invented grey.
void on_message(j_common_ptr c, int level) {
  if (level < 0 && c->err->msg_code == JWRN_HIT_MARKER) jump_out(c);
}

void check_scans(j_common_ptr c) {
  if (c->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number > max_scans) jump_out(c);
  }
}

void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}

boolean fill_input_buffer(j_decompress_ptr c) {
  auto* s = reinterpret_cast<Source*>(c->src);
  std::size_t n = s->bytes->read(s->buffer, sizeof s->buffer);
  if (n == 0) {
    s->buffer[0] = 0xFF;
    s->buffer[1] = JPEG_EOI;
    n = 2;
    s->ended = true;
  }
  s->pub.next_input_byte = s->buffer;
  s->pub.bytes_in_buffer = n;
  return TRUE;
}

void skip_input_data(j_decompress_ptr c, long n) {
  auto* s = reinterpret_cast<Source*>(c->src);
  if (n <= 0) return;
  while (n > static_cast<long>(s->pub.bytes_in_buffer)) {
    n -= static_cast<long>(s->pub.bytes_in_buffer);
    fill_input_buffer(c);
    if (s->ended) return;
  }
  s->pub.next_input_byte += n;
  s->pub.bytes_in_buffer -= static_cast<std::size_t>(n);
}

class JpegRows : public RowDecoder {
 public:
  explicit JpegRows(ByteSource& bytes) {
    cinfo_.err = jpeg_std_error(&err_.mgr);
    err_.mgr.error_exit = jump_out;
    err_.mgr.emit_message = on_message;
    jpeg_create_decompress(&cinfo_);
    source_.pub = {};
    source_.bytes = &bytes;
    source_.ended = false;
    source_.pub.init_source = init_source;
    source_.pub.fill_input_buffer = fill_input_buffer;
    source_.pub.skip_input_data = skip_input_data;
    source_.pub.resync_to_restart = jpeg_resync_to_restart;
    source_.pub.term_source = term_source;
    cinfo_.src = &source_.pub;
    progress_.pub.progress_monitor = check_scans;
    cinfo_.progress = &progress_.pub;
  }
  ~JpegRows() override { jpeg_destroy_decompress(&cinfo_); }
  JpegRows(const JpegRows&) = delete;
  JpegRows& operator=(const JpegRows&) = delete;

  // Reads the header; decompression starts with the first rows, after any shrinking.
  DecodeStatus start(std::uint64_t file_size, std::int64_t max_whole_pixels) {
    if (setjmp(err_.jump)) return DecodeStatus::unreadable;
    jpeg_read_header(&cinfo_, TRUE);
    const std::int64_t w = cinfo_.image_width, h = cinfo_.image_height;
    if (!size_allowed(w, h, std::int64_t{65535} * 65535)) return DecodeStatus::unreadable;
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    // Every 8 x 8 block of the full-resolution component costs at least one bit of
    // Huffman code, so a shorter file cannot hold the picture its header claims.
    if (!cinfo_.arith_code &&
        static_cast<std::uint64_t>((w + 7) / 8 * ((h + 7) / 8) / 8) > file_size)
      return DecodeStatus::unreadable;
    // Files of several scans are gathered whole in libjpeg's coefficient memory, at full
    // size whatever the output scale.
    if (jpeg_has_multiple_scans(&cinfo_) && w * h > max_whole_pixels)
      return DecodeStatus::too_large;
    cmyk_ = cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK;
    cinfo_.out_color_space = cmyk_ ? JCS_CMYK : JCS_EXT_BGR;
    return DecodeStatus::ok;
  }

  int shrink_to_at_least(int min_width, int min_height) override {
    if (started_ || failed_) return static_cast<int>(cinfo_.scale_denom);
    const auto scaled = [](JDIMENSION side, unsigned denom) {
      return static_cast<int>((side + denom - 1) / denom);  // as the library rounds
    };
    cinfo_.scale_num = 1;
    cinfo_.scale_denom = 1;
    for (unsigned denom : {8u, 4u, 2u}) {
      if (scaled(cinfo_.image_width, denom) >= min_width &&
          scaled(cinfo_.image_height, denom) >= min_height) {
        cinfo_.scale_denom = denom;
        break;
      }
    }
    width_ = scaled(cinfo_.image_width, cinfo_.scale_denom);
    height_ = scaled(cinfo_.image_height, cinfo_.scale_denom);
    return static_cast<int>(cinfo_.scale_denom);
  }

  bool read_rows(std::uint8_t* out, int count) override {
    if (failed_) return false;
    if (cmyk_) scratch_.resize(static_cast<std::size_t>(width_) * 4);
    failed_ = true;  // until the rows are read
    if (setjmp(err_.jump)) return false;
    if (!started_ && !begin()) return false;
    if (!read(out, count)) return false;
    failed_ = false;
    return true;
  }

 private:
  // Starts decompression; progressive files are read whole here. The caller has set the
  // jump point.
  bool begin() {
    started_ = true;
    jpeg_start_decompress(&cinfo_);
    // Scans missing at the end would leave the picture blurred.
    if (jpeg_has_multiple_scans(&cinfo_) && source_.ended) return false;
    // The rows' memory was sized by width(): the library must deliver exactly that.
    return static_cast<std::int64_t>(cinfo_.output_width) == width_ &&
           static_cast<std::int64_t>(cinfo_.output_height) == height_;
  }

  bool read(std::uint8_t* out, int count) {
    const std::size_t stride = static_cast<std::size_t>(width_) * 3;
    JSAMPROW rows[16];
    int done = 0;
    while (done < count) {
      if (cinfo_.output_scanline >= cinfo_.output_height) return false;
      JDIMENSION got;
      if (cmyk_) {
        rows[0] = scratch_.data();
        got = jpeg_read_scanlines(&cinfo_, rows, 1);
        if (got == 1) from_cmyk(out + stride * done);
      } else {
        const int n = std::min(count - done, 16);
        for (int k = 0; k < n; ++k) rows[k] = out + stride * (done + k);
        got = jpeg_read_scanlines(&cinfo_, rows, static_cast<JDIMENSION>(n));
      }
      if (got == 0) return false;
      done += static_cast<int>(got);
    }
    return true;
  }

  // Adobe writes CMYK inverted; multiplying the inverted values gives RGB.
  void from_cmyk(std::uint8_t* p) const {
    const unsigned char* s = scratch_.data();
    for (int x = 0; x < width_; ++x) {
      const unsigned k = s[x * 4 + 3];
      p[x * 3 + 0] = static_cast<std::uint8_t>(s[x * 4 + 2] * k / 255);
      p[x * 3 + 1] = static_cast<std::uint8_t>(s[x * 4 + 1] * k / 255);
      p[x * 3 + 2] = static_cast<std::uint8_t>(s[x * 4 + 0] * k / 255);
    }
  }

  jpeg_decompress_struct cinfo_{};
  ErrorJump err_{};
  ScanLimit progress_{};
  Source source_{};
  bool cmyk_ = false;
  bool started_ = false;
  bool failed_ = false;
  std::vector<unsigned char> scratch_;
};

}  // namespace

std::unique_ptr<RowDecoder> open_jpeg_rows(ByteSource& source, std::int64_t max_whole_pixels,
                                           ClaimedSize& claimed, DecodeStatus& status) {
  auto rows = std::make_unique<JpegRows>(source);
  status = rows->start(source.size(), max_whole_pixels);
  claimed = {rows->width(), rows->height()};
  if (status != DecodeStatus::ok) return nullptr;
  return rows;
}

bool decode_jpeg(std::string_view bytes, Bitmap& out, std::int64_t max_pixels) {
  MemorySource source(bytes);
  DecodeStatus status;
  ClaimedSize claimed;
  auto rows = open_jpeg_rows(source, max_pixels, claimed, status);
  if (!rows || std::int64_t{rows->width()} * rows->height() > max_pixels) return false;
  return read_all_rows(*rows, out);
}
