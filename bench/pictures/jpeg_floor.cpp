// jpeg_floor IN.jpg OUT.jpg [W H]: libjpeg-turbo alone decodes the input and encodes a
// W x H (1200 x 900) part of it at quality 90, the least any preparation has to do.
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: jpeg_floor IN.jpg OUT.jpg [W H]\n", stderr);
    return 2;
  }
  const unsigned ow = argc > 4 ? std::atoi(argv[3]) : 1200;
  const unsigned oh = argc > 4 ? std::atoi(argv[4]) : 900;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> src((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  jpeg_decompress_struct d;
  jpeg_error_mgr derr;
  d.err = jpeg_std_error(&derr);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, src.data(), src.size());
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&d);
  const std::size_t stride = static_cast<std::size_t>(d.output_width) * 3;
  std::vector<unsigned char> pixels(stride * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = pixels.data() + d.output_scanline * stride;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);

  jpeg_compress_struct c;
  jpeg_error_mgr cerr;
  c.err = jpeg_std_error(&cerr);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&c, &out, &out_size);
  c.image_width = ow;
  c.image_height = oh;
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = pixels.data() + c.next_scanline * stride;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  FILE* f = std::fopen(argv[2], "wb");
  if (!f) return 1;
  std::fwrite(out, 1, out_size, f);
  std::fclose(f);
  std::free(out);
  return 0;
}
