/*
 * Encodes a bitmap whose rows are blue-green-red bytes into an in-memory JPEG with libjpeg-turbo,
 * and can write the result to a file. compress turns library errors into a jump back to its own
 * setjmp, then feeds the bitmap one scanline at a time into a memory destination held by the
 * Encoder. encode_jpeg copies that buffer out and frees it on success and on failure alike.
 */
#include "pictures/jpeg_write.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>

#include "util/files.h"

namespace {

struct ErrorJump {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// Casting c->err to ErrorJump works because mgr is its first member; the jump makes compress
// return false instead of letting libjpeg's default handler end the process.
void jump_out(j_common_ptr c) { std::longjmp(reinterpret_cast<ErrorJump*>(c->err)->jump, 1); }
void silent(j_common_ptr) {}

struct Encoder {
  jpeg_compress_struct cinfo;
  ErrorJump err;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

bool compress(Encoder& e, const Bitmap& b, int quality) {
  e.cinfo.err = jpeg_std_error(&e.err.mgr);
  e.err.mgr.error_exit = jump_out;
  e.err.mgr.output_message = silent;
  // A jump lands here after any later libjpeg error; the buffer jpeg_mem_dest may have allocated
  // is freed by encode_jpeg, not here.
  if (setjmp(e.err.jump)) {
    jpeg_destroy_compress(&e.cinfo);
    return false;
  }
  jpeg_create_compress(&e.cinfo);
  jpeg_mem_dest(&e.cinfo, &e.buffer, &e.size);
  e.cinfo.image_width = static_cast<JDIMENSION>(b.width);
  e.cinfo.image_height = static_cast<JDIMENSION>(b.height);
  e.cinfo.input_components = 3;
  // JCS_EXT_BGR matches the bitmap's byte order, so rows go to libjpeg without conversion.
  e.cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&e.cinfo);
  jpeg_set_quality(&e.cinfo, quality, TRUE);
  jpeg_start_compress(&e.cinfo, TRUE);
  while (e.cinfo.next_scanline < e.cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(b.row(static_cast<int>(e.cinfo.next_scanline)));
    jpeg_write_scanlines(&e.cinfo, &row, 1);
  }
  jpeg_finish_compress(&e.cinfo);
  jpeg_destroy_compress(&e.cinfo);
  return true;
}

}  // namespace

bool encode_jpeg(const Bitmap& bitmap, int quality, std::string& out) {
  // 65500 is libjpeg's largest image dimension.
  if (bitmap.empty() || bitmap.width > 65500 || bitmap.height > 65500) return false;
  Encoder e{};
  const bool ok = compress(e, bitmap, quality);
  if (ok) out.assign(reinterpret_cast<const char*>(e.buffer), e.size);
  std::free(e.buffer);
  return ok;
}

bool write_jpeg(const Bitmap& bitmap, const std::string& file_name) {
  std::string bytes;
  return encode_jpeg(bitmap, jpeg_quality, bytes) && write_file_atomic(file_name, bytes);
}
