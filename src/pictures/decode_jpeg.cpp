// JPEG through libjpeg-turbo. libjpeg reports fatal errors by calling error_exit, which
// here jumps back with longjmp; each function that sets the jump point keeps only plain
// C data between setjmp and longjmp, and the pixel memory is owned by the caller.
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <vector>

#include "pictures/decode.h"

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

void jump_out(j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorJump*>(c->err)->jump, 1); }
void silent(j_common_ptr) {}

void check_scans(j_common_ptr c) {
  if (c->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number > max_scans) jump_out(c);
  }
}

struct Decoder {
  jpeg_decompress_struct cinfo;
  ErrorJump err;
  ScanLimit progress;
  bool cmyk = false;
};

// Reads the header and starts decompression. False on any error (cinfo destroyed).
bool start(Decoder& d, const unsigned char* data, unsigned long size, std::int64_t max_pixels) {
  d.cinfo.err = jpeg_std_error(&d.err.mgr);
  d.err.mgr.error_exit = jump_out;
  d.err.mgr.output_message = silent;
  if (setjmp(d.err.jump)) {
    jpeg_destroy_decompress(&d.cinfo);
    return false;
  }
  jpeg_create_decompress(&d.cinfo);
  d.progress.pub.progress_monitor = check_scans;
  d.cinfo.progress = &d.progress.pub;
  jpeg_mem_src(&d.cinfo, data, size);
  jpeg_read_header(&d.cinfo, TRUE);
  if (!size_allowed(d.cinfo.image_width, d.cinfo.image_height, max_pixels)) {
    jpeg_destroy_decompress(&d.cinfo);
    return false;
  }
  d.cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
  d.cinfo.out_color_space = d.cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&d.cinfo);
  return true;
}

// Reads every line into the caller's rows. CMYK lines go through the scratch row.
bool read_lines(Decoder& d, Bitmap& out, unsigned char* scratch) {
  if (setjmp(d.err.jump)) {
    jpeg_destroy_decompress(&d.cinfo);
    return false;
  }
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    const int y = static_cast<int>(d.cinfo.output_scanline);
    JSAMPROW target = d.cmyk ? scratch : out.row(y);
    if (jpeg_read_scanlines(&d.cinfo, &target, 1) != 1) break;
    if (d.cmyk) {
      // Adobe writes CMYK inverted; multiplying the inverted values gives RGB.
      std::uint8_t* p = out.row(y);
      for (int x = 0; x < out.width; ++x) {
        const unsigned k = scratch[x * 4 + 3];
        p[x * 3 + 0] = static_cast<std::uint8_t>(scratch[x * 4 + 2] * k / 255);
        p[x * 3 + 1] = static_cast<std::uint8_t>(scratch[x * 4 + 1] * k / 255);
        p[x * 3 + 2] = static_cast<std::uint8_t>(scratch[x * 4 + 0] * k / 255);
      }
    }
  }
  jpeg_finish_decompress(&d.cinfo);
  jpeg_destroy_decompress(&d.cinfo);
  return true;
}

}  // namespace

bool decode_jpeg(std::string_view bytes, Bitmap& out, std::int64_t max_pixels) {
  Decoder d{};
  if (!start(d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), max_pixels))
    return false;
  out.set_size(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height));
  std::vector<unsigned char> scratch(d.cmyk ? static_cast<std::size_t>(out.width) * 4 : 0);
  return read_lines(d, out, scratch.data());
}
