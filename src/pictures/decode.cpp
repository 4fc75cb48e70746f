/*
 * Chooses a picture format from a file name's extension and turns bytes or files into 24-bit
 * Bitmaps. decode_picture hands held bytes to one decoder per format, load_picture_file streams
 * rows from the file through a row decoder after checking the pixel cap, and openpicture adds a
 * minimum size on top of load_picture_file. Each path decodes into a local bitmap and moves it out
 * only on success, so a failure leaves the caller's bitmap as it was.
 */
#include "pictures/decode.h"

#include <new>
#include <utility>

#include "pictures/decode_rows.h"
#include "util/files.h"
#include "util/text.h"

PictureFormat format_of_extension(std::string_view extension) {
  const std::string e = lower_cp1252(extension);
  if (e == "jpg" || e == "jpeg" || e == "jpe" || e == "jfif") return PictureFormat::jpeg;
  if (e == "png") return PictureFormat::png;
  if (e == "gif") return PictureFormat::gif;
  if (e == "tif" || e == "tiff") return PictureFormat::tiff;
  if (e == "bmp" || e == "dib") return PictureFormat::bmp;
  if (e == "tga") return PictureFormat::tga;
  if (e == "psd") return PictureFormat::psd;
  return PictureFormat::unknown;
}

PictureFormat format_of_file(std::string_view file_name) {
  const std::string name = file_name_of(file_name);
  const std::size_t dot = name.rfind('.');
  // Only the text after the last dot counts: "archive.tar.PNG" gives "PNG", lowered to "png"; a
  // name without a dot has no format.
  if (dot == std::string::npos) return PictureFormat::unknown;
  return format_of_extension(std::string_view(name).substr(dot + 1));
}

bool decode_picture(PictureFormat format, std::string_view bytes, Bitmap& out,
                    std::int64_t max_pixels) {
  Bitmap b;
  bool ok = false;
  switch (format) {
    case PictureFormat::jpeg:
      ok = decode_jpeg(bytes, b, max_pixels);
      break;
    case PictureFormat::png:
      ok = decode_png(bytes, b, max_pixels);
      break;
    case PictureFormat::gif:
      ok = decode_gif(bytes, b, max_pixels);
      break;
    case PictureFormat::tiff:
      ok = decode_tiff(bytes, b, max_pixels);
      break;
    case PictureFormat::bmp:
      ok = decode_bmp(bytes, b, max_pixels);
      break;
    case PictureFormat::tga:
      ok = decode_tga(bytes, b, max_pixels);
      break;
    case PictureFormat::psd:
      ok = decode_psd(bytes, b, max_pixels);
      break;
    case PictureFormat::unknown:
      break;
  }
  // A decoder that reports success but leaves a 0-wide or 0-high bitmap still counts as a failure.
  if (!ok || b.empty()) return false;
  out = std::move(b);
  return true;
}

bool load_picture_file(const std::string& file_name, Bitmap& bitmap) {
  const PictureFormat format = format_of_file(file_name);
  if (format == PictureFormat::unknown) return false;
  FileSource source;
  if (!source.open(file_name)) return false;
  try {
    DecodeStatus status;
    auto rows = open_row_decoder(format, source, status);
    // The whole picture is held, so the streaming formats are capped here too.
    if (!rows || std::int64_t{rows->width()} * rows->height() > max_decoded_pixels) return false;
    Bitmap b;
    if (!read_all_rows(*rows, b)) return false;
    bitmap = std::move(b);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool openpicture(const std::string& file_name, Bitmap& bitmap) {
  Bitmap b;
  if (!load_picture_file(file_name, b)) return false;
  // Pictures this small are taken as unreadable.
  if (b.width <= 9 || b.height <= 9) return false;
  bitmap = std::move(b);
  return true;
}
