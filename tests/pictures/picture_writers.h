/*
 * Writes a Bitmap to PNG, TIFF, JPEG or BMP in the layouts the decoders are tested on. Bitmap rows
 * hold each pixel blue first, so every writer either asks its library for BGR input or swaps the
 * bytes itself. PNG and TIFF go to a file and return false on failure, while JPEG and BMP come
 * back as bytes for the caller to save. The writers share no state and may be called in any order.
 */
#pragma once
// Writers of the test pictures in the layouts the decoders must follow: PNG plain and
// interlaced, TIFF in strips and tiles, JPEG progressive. The program itself writes only
// baseline JPEG.
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pictures/bitmap.h"

inline bool write_png_file(const Bitmap& b, const std::string& file, bool interlaced) {
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, so this branch frees both structures and closes
  // the file before returning false.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, b.width, b.height, 8, PNG_COLOR_TYPE_RGB,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // libpng swaps each triple to RGB as it writes, so Bitmap rows go out without a copy.
  png_set_bgr(png);
  png_write_info(png, info);
  std::vector<png_bytep> rows(b.height);
  // libpng's row type is not const, hence the cast.
  for (int y = 0; y < b.height; ++y) rows[y] = const_cast<png_bytep>(b.row(y));
  // For ADAM7, png_write_image makes the seven passes itself from the full row array.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

// rows_per_strip 0 writes tiles of tile x tile pixels.
inline bool write_tiff_file(const Bitmap& b, const std::string& file, int rows_per_strip,
                            int tile = 16, int compression = COMPRESSION_LZW) {
  TIFF* t = TIFFOpen(file.c_str(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, b.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, b.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  // Copies n pixels from column x0 of row y, turning each BGR triple into the RGB that
  // PHOTOMETRIC_RGB expects.
  auto rgb_row = [&](int y, std::uint8_t* d, int x0, int n) {
    for (int x = 0; x < n; ++x) {
      const std::uint8_t* p = b.row(y) + (x0 + x) * 3;
      d[x * 3] = p[2], d[x * 3 + 1] = p[1], d[x * 3 + 2] = p[0];
    }
  };
  bool ok = true;
  // Scanlines go out one at a time, and libtiff groups them into strips of rows_per_strip rows.
  if (rows_per_strip > 0) {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(b.width) * 3);
    for (int y = 0; y < b.height && ok; ++y) {
      rgb_row(y, line.data(), 0, b.width);
      // Stops at the first failing row, since TIFFWriteScanline returns -1 on error and 1 on
      // success.
      ok = TIFFWriteScanline(t, line.data(), y, 0) == 1;
    }
  } else {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, tile);
    TIFFSetField(t, TIFFTAG_TILELENGTH, tile);
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(tile) * tile * 3);
    for (int ty = 0; ty < b.height && ok; ty += tile)
      for (int tx = 0; tx < b.width && ok; tx += tile) {
        // Edge tiles reach past the picture, so the cell is zeroed first and the padding stays
        // black. For example, with width 40 and tile 16, the third column of tiles holds 8 real
        // pixels and 8 zero ones.
        std::fill(cell.begin(), cell.end(), 0);
        for (int r = 0; r < tile && ty + r < b.height; ++r)
          rgb_row(ty + r, cell.data() + static_cast<std::size_t>(r) * tile * 3, tx,
                  std::min(tile, b.width - tx));
        // TIFFWriteTile returns the bytes written or -1.
        ok = TIFFWriteTile(t, cell.data(), tx, ty, 0, 0) >= 0;
      }
  }
  // The file is closed even after a failure, and the result is only ok when every row or tile was
  // written.
  TIFFClose(t);
  return ok;
}

// JPEG bytes, progressive or baseline, quality 90.
inline std::string jpeg_bytes(const Bitmap& b, bool progressive) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates the output with malloc, so it is released with std::free once copied
  // into the string.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = b.width;
  c.image_height = b.height;
  c.input_components = 3;
  // JCS_EXT_BGR lets libjpeg-turbo take Bitmap rows as they are.
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  // This must come after jpeg_set_defaults, which resets the scan script to baseline.
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(b.row(static_cast<int>(c.next_scanline)));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

// A 24-bit bottom-up BMP.
inline std::string bmp_file_bytes(const Bitmap& b) {
  // Each BMP row is padded to a multiple of 4 bytes: width 10 needs 30 bytes and takes 32.
  const int stride = (b.width * 3 + 3) / 4 * 4;
  // 54 is the 14-byte file header plus the 40-byte info header, and the padding bytes stay zero.
  std::string f(54 + static_cast<std::size_t>(stride) * b.height, '\0');
  auto put32 = [&](int at, std::uint32_t v) { std::memcpy(&f[at], &v, 4); };
  f[0] = 'B', f[1] = 'M';
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(b.width));
  put32(22, static_cast<std::uint32_t>(b.height));
  f[26] = 1, f[28] = 24;
  // A positive height means bottom-up, so row y lands at file row height - 1 - y. Blue-first order
  // is already what BMP stores.
  for (int y = 0; y < b.height; ++y)
    std::memcpy(&f[54 + static_cast<std::size_t>(stride) * (b.height - 1 - y)], b.row(y),
                static_cast<std::size_t>(b.width) * 3);
  return f;
}
