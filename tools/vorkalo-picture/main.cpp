// vorkalo-picture IN OUT [--rule A|B] [--box WxH] [--settings Vorkalo.dat] [--times]
//
// Prepares one picture the way the program does: rule B (the default) as for a file
// dropped on the listing editor, rule A within a box (1200x900 unless given) as for a
// picture host. The logo text is drawn when the settings file asks for it. The result is
// a JPEG of quality 90. --times prints the time of each step to standard error.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pictures/decode.h"
#include "pictures/jpeg_write.h"
#include "pictures/logo_page.h"
#include "pictures/resample.h"
#include "pictures/resample_stream.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {

const char* const usage_text =
    "usage: vorkalo-picture IN OUT [--rule A|B] [--box WxH] [--settings Vorkalo.dat] "
    "[--times]\n";

int usage() {
  std::fputs(usage_text, stderr);
  return 2;
}

void say(const std::string& cp1252) {
  std::fprintf(stderr, "%s\n", cp1252_to_utf8(cp1252).c_str());
}

// The Logo page as the settings window would hold it after reading the file: its six keys
// with the program's rules (a number below 0 keeps the default, the transparency is kept
// as a slider value 0..255 and shown in percent). The tool reads them itself so that it
// links no part of the program beyond the pictures.
bool read_logo_settings(const std::string& file, LogoPage& logo) {
  std::string text;
  if (!read_file(file, text)) return false;
  for (const std::string& line : split_lines(text)) {
    const auto value = [&line](std::string_view key) -> std::optional<std::string> {
      if (line.rfind(key, 0) != 0) return std::nullopt;
      return line.substr(key.size());
    };
    if (auto v = value("Kuvafontti:")) {
      logo.kuvafontti.text = *v;
    } else if (auto v = value("Kuvateksti:")) {
      logo.kuvateksti.text = *v;
    } else if (auto v = value("Logonpaikka:")) {
      if (const int n = kokonaisluvuksi(*v); n >= 0) logo.logonpaikka.item_index = n;
    } else if (auto v = value("Kuvatekstiv:")) {
      if (const int n = kokonaisluvuksi(*v); n >= 0) logo.kuvatekstiv.item_index = n;
    } else if (auto v = value("Kuvatekstil:")) {
      if (const int n = kokonaisluvuksi(*v); n >= 0)
        logo.kuvatekstil.text = std::to_string(std::lround(n / 2.55));
    } else if (line.rfind("Lisaalogo:0", 0) == 0) {
      logo.lisaalogo.checked = false;
    }
  }
  return true;
}

class Stopwatch {
 public:
  explicit Stopwatch(bool on) : on_(on), last_(std::chrono::steady_clock::now()) {}
  void lap(const char* step) {
    const auto now = std::chrono::steady_clock::now();
    if (on_)
      std::fprintf(stderr, "%-14s %8.2f ms\n", step,
                   std::chrono::duration<double, std::milli>(now - last_).count());
    last_ = now;
  }

 private:
  bool on_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(usage_text, stdout);
    return 0;
  }
  if (argc < 3) return usage();
  const std::string in = path_from_os(argv[1]);
  const std::string out = path_from_os(argv[2]);
  char rule = 'B';
  PictureSize box{max_listing_width, max_listing_height};
  std::string settings;
  bool times = false;
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--rule" && has_value) {
      const std::string v = argv[++i];
      if (v != "A" && v != "B") return usage();
      rule = v[0];
    } else if (a == "--box" && has_value) {
      if (std::sscanf(argv[++i], "%dx%d", &box.width, &box.height) != 2 || box.width < 1 ||
          box.height < 1)
        return usage();
    } else if (a == "--settings" && has_value) {
      settings = path_from_os(argv[++i]);
    } else if (a == "--times") {
      times = true;
    } else {
      return usage();
    }
  }

  LogoPage logo;
  if (!settings.empty() && !read_logo_settings(settings, logo)) {
    say("Asetustiedostoa ei voi lukea: " + settings);
    return 1;
  }

  Stopwatch watch(times);
  // Decoding and resizing run as one stream, the decoder on a second thread.
  PreparedPicture prepared = prepare_picture(in, [&](PictureSize size) {
    return rule == 'A' ? fit_within(size, box) : fit_clamped(size);
  });
  if (prepared.status != DecodeStatus::ok) {
    say(prepared.status == DecodeStatus::too_large ? too_large_message(prepared.source)
        : rule == 'A'                              ? "Kuva tiedosto on v\xe4\xe4r\xe4n tyyppinen!"
                                                   : "Kuva virhe!");
    return 1;
  }
  Bitmap picture = std::move(prepared.bitmap);
  watch.lap("decode+resize");
  if (logo.lisaalogo.checked) logo.blend(picture);
  watch.lap("logo");
  std::string jpeg;
  if (!encode_jpeg(picture, jpeg_quality, jpeg)) {
    say(too_large_message({picture.width, picture.height}));
    return 1;
  }
  watch.lap("encode");
  if (!write_file_atomic(out, jpeg)) {
    say("Cannot create file \"" + out + "\".");
    return 1;
  }
  watch.lap("write");
  return 0;
}
