// jpeg_floor IN.jpg OUT.jpg [W H]: libjpeg-turbo alone decodes every row of the input and
// encodes a W x H (1200 x 900) corner of it at quality 90: the least any preparation has
// to do. It reads the file as a stream and keeps only the corner, so its memory is the
// floor too.
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: jpeg_floor IN.jpg OUT.jpg [W H]\n", stderr);
    return 2;
  }
  const unsigned ow = argc > 4 ? std::atoi(argv[3]) : 1200;
  const unsigned oh = argc > 4 ? std::atoi(argv[4]) : 900;
  FILE* in = std::fopen(argv[1], "rb");
  if (!in) return 1;
  jpeg_decompress_struct d;
  jpeg_error_mgr derr;
  d.err = jpeg_std_error(&derr);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, in);
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&d);
  const std::size_t stride = static_cast<std::size_t>(d.output_width) * 3;
  const std::size_t corner_stride = static_cast<std::size_t>(ow) * 3;
  std::vector<unsigned char> row(stride * 16);
  std::vector<unsigned char> corner(corner_stride * oh);
  while (d.output_scanline < d.output_height) {
    const unsigned y = d.output_scanline;
    JSAMPROW rows[16];
    for (int k = 0; k < 16; ++k) rows[k] = row.data() + stride * k;
    const unsigned got = jpeg_read_scanlines(&d, rows, 16);
    for (unsigned k = 0; k < got && y + k < oh; ++k)
      std::memcpy(corner.data() + corner_stride * (y + k), rows[k],
                  std::min(stride, corner_stride));
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(in);

  jpeg_compress_struct c;
  jpeg_error_mgr cerr;
  c.err = jpeg_std_error(&cerr);
  jpeg_create_compress(&c);
  FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  jpeg_stdio_dest(&c, out);
  c.image_width = ow;
  c.image_height = oh;
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = corner.data() + c.next_scanline * corner_stride;
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(out);
  return 0;
}
