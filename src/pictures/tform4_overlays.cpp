// The picture window's text and logo tabs. The text tab edits the same values as the
// settings window's Logo page, so every change is copied there.
#include <algorithm>
#include <charconv>

#include "app/app.h"
#include "app/tform7.h"
#include "pictures/decode.h"
#include "pictures/logo_page.h"
#include "pictures/overlay.h"
#include "pictures/text_render.h"
#include "pictures/tform4.h"
#include "util/files.h"
#include "util/helpers.h"

namespace {
constexpr int min_logo_width = 20;

// A whole number as typed; false when the field does not hold one.
bool read_number(const std::string& text, int& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '+') ++i;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last && first != last;
}
}  // namespace

Color TForm4::text_colour() {
  const auto& list = logo_colours();
  const int i = kuvatekstiv.item_index;
  if (i < 0 || i >= static_cast<int>(list.size())) return list[navy_item].colour;
  if (i == static_cast<int>(list.size()) - 1) return app().form7().logo_page.custom_colour;
  return list[static_cast<std::size_t>(i)].colour;
}

void TForm4::recompute_text_position() {
  apu.caption = kuvateksti.text;
  const PictureSize text = text_size(kuvateksti.text, apu_font_size);
  const int w = work_picture.width, h = work_picture.height;
  int x = 0, y = 0;
  switch (logonpaikka.item_index) {
    case 1:
      y = h - text.height;
      break;
    case 2:
      x = w - text.width;
      break;
    case 3:
      x = w - text.width;
      y = h - text.height;
      break;
    case 4:
      x = w / 2 - text.width / 2;
      y = h / 2 - text.height / 2;
      break;
    default:
      break;
  }
  Edit3.text = std::to_string(x);
  Edit4.text = std::to_string(y);
  app().form7().logo_page.logonpaikka.item_index = logonpaikka.item_index;
  apply_text_fields();
}

void TForm4::logonpaikkaChange() { recompute_text_position(); }

void TForm4::apply_text_fields() {
  LogoPage& page = app().form7().logo_page;
  page.kuvateksti.text = kuvateksti.text;
  int f = kokonaisluvuksi(kuvafontti.text);
  if (f > 254)
    f = 254;
  else if (f < 0)
    f = 30;  // also what an unreadable field gives
  else if (f < 8)
    f = 8;
  kuvafontti.text = std::to_string(f);
  page.kuvafontti.text = kuvafontti.text;
  apu_font_size = f;
  apu.caption = kuvateksti.text;
  if (!work_picture.empty()) {
    // Out of the picture (the start value 9999, or a negative one) means the far edge.
    const PictureSize text = text_size(kuvateksti.text, f);
    auto place = [](Edit& field, int room) {
      int v = kokonaisluvuksi(field.text);
      if (room < v) v = room;
      if (v < 0) v = room;
      field.text = std::to_string(v);
    };
    place(Edit3, work_picture.width - text.width);
    place(Edit4, work_picture.height - text.height);
  }
  page.kuvatekstiv.item_index = kuvatekstiv.item_index;
  render();
}

void TForm4::kuvatekstilChange() {
  app().form7().logo_page.kuvatekstil.text =
      std::to_string(position_to_percent(kuvatekstil.position));
}

bool TForm4::load_logo() {
  if (Edit9.text.empty() || !file_exists(Edit9.text)) return false;
  Bitmap logo;
  if (!openpicture(Edit9.text, logo)) {
    app().dialogs().show_message("Kuva virhe!");
    return false;
  }
  logo_picture = std::move(logo);
  Edit10.enabled = Edit11.enabled = Edit12.enabled = true;
  rebuild_scaled_logo();
  if (!position_update_mode) render();
  return true;
}

void TForm4::rebuild_scaled_logo() {
  if (logo_picture.empty()) return;
  // A width under 20 (also a typed negative one) would give no logo at all.
  const int w = std::max(kokonaisluvuksi(Edit10.text), min_logo_width);
  const int h = std::max(
      round_half_even(static_cast<long double>(w) * logo_picture.height / logo_picture.width), 1);
  Bitmap scaled = logo_picture;
  if (!resample_box(scaled, w, h)) return;
  scaled.transparent = true;  // keyed by its bottom-left pixel
  scaled_logo = std::move(scaled);
}

void TForm4::Button3Click() {
  FileDialogRequest request;
  request.filter =
      "Kaikki (*.jpg;*.jpeg;*.bmp,*.tif,*.tiff,*.png,*.gif)|"
      "*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;*.png;*.gif";
  request.initial_dir = folder_of(Edit9.text);
  const FileDialogAnswer answer = app().dialogs().open_file(request);
  if (!answer.accepted) return;
  Edit9.text = answer.file_name;
  scaled_logo = {};
  if (!load_logo()) {
    Edit9.text.clear();
    logo_picture = {};
  }
  recompute_logo_position();
}

void TForm4::BitBtn1Click() {
  Edit9.text.clear();
  scaled_logo = {};
  logo_picture = {};
  render();
}

void TForm4::Edit10Exit() {
  const int picture_width = work_picture.width;
  int w = 0;
  if (!read_number(Edit10.text, w)) {
    w = picture_width == 0 || picture_width >= 300 ? 300 : picture_width;
  } else {
    if (picture_width > 0 && w > picture_width) w = picture_width;
    if (w < min_logo_width) w = min_logo_width;
  }
  Edit10.text = std::to_string(w);
  if (!logo_picture.empty()) rebuild_scaled_logo();
  recompute_logo_position();
}

void TForm4::Edit11Exit() {
  int v = 0;
  if (!read_number(Edit11.text, v) || v < 0) v = 0;
  if (!work_picture.empty() && v > work_picture.width) v = work_picture.width;
  Edit11.text = std::to_string(v);
  render();
}

void TForm4::Edit12Exit() {
  int v = 0;
  if (!read_number(Edit12.text, v) || v < 0) v = 0;
  if (!work_picture.empty() && v > work_picture.height) v = work_picture.height;
  Edit12.text = std::to_string(v);
  render();
}

void TForm4::cb2Change() { recompute_logo_position(); }

void TForm4::recompute_logo_position() {
  if (scaled_logo.empty() && !load_logo()) return;
  const Point at = logo_position({work_picture.width, work_picture.height},
                                 {scaled_logo.width, scaled_logo.height}, cb2.item_index);
  Edit11.text = std::to_string(at.x);
  Edit12.text = std::to_string(at.y);
  if (!position_update_mode) render();
}
