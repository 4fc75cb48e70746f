/*
 * Runs the picture-choosing form. It lists the picture files of a folder, loads the chosen one,
 * rotates it and fits it into a working picture. As the controls change, it renders a JPEG preview
 * with text, logo and colour effects. process_file and render share work_picture and result_jpeg,
 * and Button1Click saves that JPEG and passes it to the editor form. processing_done is false
 * while a load started from the list runs, and Button1Click pumps messages waiting for it for up
 * to twelve seconds. The decoded source is cached by file name, so a rotation reprocesses it
 * without decoding again.
 */
#include "pictures/tform4.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "app/tform7.h"
#include "editor/tform2.h"
#include "pictures/decode.h"
#include "pictures/jpeg_write.h"
#include "pictures/logo_page.h"
#include "pictures/overlay.h"
#include "pictures/picture_files.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
constexpr const char* picture_error = "Kuva virhe!";
constexpr const char* no_more = "Ei voi lis\xe4t\xe4 enemp\xe4\xe4 kuvia!";
// This is how long Button1Click pumps messages waiting for processing_done before giving up.
constexpr std::uint32_t handover_wait_ms = 12000;

// Only ASCII capitals are lowered; Windows-1252 capitals stay as they are.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

TrackBar colour_bar() {
  TrackBar t;
  t.min = -255;
  t.max = 255;
  return t;
}

Edit number_field(const char* text) {
  Edit e;
  e.text = text;
  return e;
}
}  // namespace

// Case is ignored, so "KUVA.JPG" gives 1 just like "kuva.jpg". A name without a dot, or with any
// other extension, gives 0, and list_picture_files skips such files.
int picture_icon(const std::string& file_name) {
  const std::string name = lower(file_name_of(file_name));
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return 0;
  const std::string ext = name.substr(dot);
  if (ext == ".jpg" || ext == ".jpeg") return 1;
  if (ext == ".bmp") return 2;
  if (ext == ".tif" || ext == ".tiff") return 3;
  if (ext == ".png" || ext == ".gif") return 4;
  return 0;
}

std::vector<std::string> list_picture_files(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // Names keep every character, so a file named outside Windows-1252 opens as well.
  fs::directory_iterator it(fs::path(path_to_os(folder)), ec);
  // An error while opening or stepping through the folder ends the listing with the names found so
  // far.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = path_from_os(it->path().filename().string());
    if (name.empty() || name[0] == '.' || picture_icon(name) == 0) continue;
    // Only regular files: a pipe or device named x.jpg would block the decoder.
    std::error_code stat_ec;
    if (!it->is_regular_file(stat_ec)) continue;
    names.push_back(name);
  }
  // The order ignores case, and the byte order breaks ties, so names that differ only in case
  // always sort the same way: "a.jpg" < "B.jpg" < "b.jpg".
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = lower(a), lb = lower(b);
    return la != lb ? la < lb : a < b;
  });
  return names;
}

void turn_picture(Bitmap& picture, int rotation) {
  // Any quarter-turn count, negative ones too, maps into 0..3: -1 becomes 3, which is one
  // counter-clockwise turn.
  rotation = ((rotation % 4) + 4) % 4;
  if (rotation == 0 || picture.empty()) return;
  const int w = picture.width, h = picture.height;
  // A half turn keeps the size; a quarter turn swaps width and height.
  Bitmap out = rotation == 2 ? Bitmap(w, h) : Bitmap(h, w);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = picture.row(y);
    for (int x = 0; x < w; ++x) {
      int nx = 0, ny = 0;
      switch (rotation) {
        case 1:  // clockwise
          // For a 4 x 3 picture, pixel (x, y) goes to (2 - y, x) of the 3 x 4 result.
          nx = h - 1 - y;
          ny = x;
          break;
        case 2:
          nx = w - 1 - x;
          ny = h - 1 - y;
          break;
        default:  // counter-clockwise
          nx = y;
          ny = w - 1 - x;
          break;
      }
      std::uint8_t* dst = out.row(ny) + static_cast<std::size_t>(nx) * 3;
      dst[0] = src[x * 3];
      dst[1] = src[x * 3 + 1];
      dst[2] = src[x * 3 + 2];
    }
  }
  picture = std::move(out);
}

TForm4::TForm4(App& app) : Form(app) {
  caption = "Valitse kuva";
  l1.caption = "Tietokone";
  Button1 = make_button("Lis\xe4\xe4 kuva", false);
  Edellinen = make_button("Edellinen");
  Seuraava = make_button("Seuraava");
  XiButton2 = make_button("Poistu lis\xe4\xe4m\xe4tt\xe4");
  for (const char* page : {"V\xe4rien muokkaus", "Tekstin lis\xe4ys", "Kuvan lis\xe4ys (logo)"}) {
    TabSheet t;
    t.caption = page;
    tnb.pages.push_back(t);
  }
  tnb.enabled = false;  // the tabs change only while a picture is on show

  tkirkkaus = tkontrasti = tvaloisuus = colour_bar();
  Edit6 = Edit7 = Edit8 = number_field("0");
  XiButton1 = make_button("Palauta oletukset");
  Kierra1 = make_button("K\xe4\xe4nn\xe4 kuva");
  Kierra2 = make_button("K\xe4\xe4nn\xe4 kuva");

  kuvateksti.max_length = 20;
  kuvafontti.text = "30";
  kuvafontti.max_length = 3;
  for (const LogoColour& c : logo_colours()) kuvatekstiv.items.push_back(c.name);
  kuvatekstiv.item_index = navy_item;
  logonpaikka.items = logo_positions();
  logonpaikka.item_index = 3;
  kuvatekstil.min = 0;
  kuvatekstil.max = 255;
  kuvatekstil.position = percent_to_position(50);
  Edit3 = Edit4 = number_field("9999");
  apu.visible = false;

  Button3 = make_button("Valitse kuvatiedosto");
  BitBtn1 = make_button("Tyhjenn\xe4");
  Edit9.read_only = true;
  Edit10 = number_field("300");
  Edit11 = Edit12 = number_field("0");
  Edit10.enabled = Edit11.enabled = Edit12.enabled = false;
  cb2.items = logo_positions();
  cb2.item_index = 3;
  tb2.min = 0;
  tb2.max = 255;
  tb2.position = 200;

  // Saved settings are applied over the defaults. A logo file that no longer exists is not
  // restored, and a stored index outside cb2's items keeps the default 3.
  const auto& p = app.settings.picture;
  if (!p.Edit9.empty() && file_exists(p.Edit9)) Edit9.text = p.Edit9;
  if (!p.Edit10.empty()) Edit10.text = p.Edit10;
  if (p.cb2 >= 0 && p.cb2 < static_cast<int>(cb2.items.size())) cb2.item_index = p.cb2;
  tb2.position = std::clamp(p.tb2, 0, 255);
  picture_folder_setting = p.picture_folder_setting;
  // The callback runs on each settings save and reads the form's current fields. The folder is
  // stored without its trailing slash, which swChange adds back.
  app.settings.on_save([this](SettingsStore& s) {
    s.picture.Edit9 = Edit9.text;
    s.picture.Edit10 = Edit10.text;
    s.picture.cb2 = cb2.item_index;
    s.picture.tb2 = tb2.position;
    if (!current_folder.empty()) {
      std::string folder = current_folder;
      if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      s.picture.picture_folder_setting = folder;
    }
  });
  app.note_created("TForm4");
}

void TForm4::FormShow() {
  // Only a showing with no folder open uses the saved folder, and clearing the setting keeps later
  // showings from loading it again.
  if (!current_folder.empty() || picture_folder_setting.empty()) return;
  const std::string folder = picture_folder_setting;
  picture_folder_setting.clear();  // only at the first showing
  swChange(folder);
}

void TForm4::clear_picture() {
  picture_loaded = false;
  Button1.enabled = false;
  tnb.enabled = false;
}

void TForm4::swChange(const std::string& folder) {
  // Only real folders: an absolute path that exists.
  if (folder.empty() || folder[0] != '/' || !folder_exists(folder)) return;
  // load_folder always receives a trailing '/', because selected_file joins names directly onto
  // current_folder.
  load_folder(folder.back() == '/' ? folder : folder + "/");
}

void TForm4::load_folder(const std::string& folder) {
  current_folder = folder;
  l1.caption = folder;
  clear_picture();
  tw.items = list_picture_files(folder);
  tw.item_index = -1;
}

std::string TForm4::selected_file() const {
  // An index outside tw's items, including -1, gives an empty name.
  if (tw.item_index < 0 || tw.item_index >= static_cast<int>(tw.items.size())) return {};
  return current_folder + tw.items[static_cast<std::size_t>(tw.item_index)];
}

void TForm4::twChange() {
  // processing_done stays false during the load, so a Button1Click arriving meanwhile waits for
  // it. The pump runs once first to handle pending messages before the slow load.
  processing_done = false;
  app().pump().run();
  const std::string file = selected_file();
  if (!file.empty() && file_exists(file)) {
    // A newly chosen file starts unrotated.
    rotation = 0;
    source_file_.clear();  // a newly chosen file is read again
    process_file();
  } else {
    clear_picture();
  }
  processing_done = true;
}

void TForm4::EdellinenClick() {
  // Edellinen and Seuraava stop at the ends of the list instead of wrapping around.
  if (tw.item_index <= 0) return;
  --tw.item_index;
  twChange();
}

void TForm4::SeuraavaClick() {
  if (tw.item_index + 1 >= static_cast<int>(tw.items.size())) return;
  ++tw.item_index;
  twChange();
}

void TForm4::twDblClick() {
  if (selected_file().empty()) {
    clear_picture();
    return;
  }
  Button1Click();
}

// "Poistu lisäämättä"
void TForm4::XiButton2Click() { Close(); }

void TForm4::process_file() {
  processing_done = false;
  img1_visible = false;
  He1_visible = false;
  busy_cursor = true;
  // fail drops the working picture and the JPEG, so Button1Click finds nothing to add, then shows
  // the error message.
  auto fail = [this] {
    work_picture = {};
    result_jpeg.clear();
    clear_picture();
    processing_done = true;
    busy_cursor = false;
    app().dialogs().show_message(picture_error);
  };
  const std::string file = selected_file();
  Bitmap picture;
  // Rotating the same file reuses the cached source instead of decoding it again; twChange clears
  // source_file_ so a fresh choice reads the file.
  if (!source_file_.empty() && source_file_ == file) {
    picture = source_;
  } else {
    if (!openpicture(file, picture)) return fail();
    source_ = picture;
    source_file_ = file;
  }
  // source_size is taken before turning, so it reports the file's own orientation.
  source_size = {picture.width, picture.height};
  turn_picture(picture, rotation);
  const PictureSize fitted = fit_clamped({picture.width, picture.height});
  // A failed resample counts the file as unreadable, the same as a failed open.
  if (!resample_box(picture, fitted.width, fitted.height)) return fail();
  work_picture = std::move(picture);

  // The preview until the first rendering replaces it.
  img1 = work_picture;
  const PictureSize shown = fit_preview({work_picture.width, work_picture.height});
  resample_box(img1, shown.width, shown.height);
  // The preview is centred, with halves rounded to even: a 640-wide area and a 425-wide preview
  // give 107.5, which rounds to 108.
  img1_left = round_half_even((preview_width - img1.width) / 2.0L);
  ++img1_version;

  busy_cursor = false;
  Button1.enabled = true;
  He1[0] = "Alkuper\xe4inen koko: " + std::to_string(source_size.width) + " x " +
           std::to_string(source_size.height);
  He1[1] = "Muutettu: " + std::to_string(work_picture.width) + " x " +
           std::to_string(work_picture.height);
  He1[2] = "Kuvassa: " + std::to_string(img1.width) + " x " + std::to_string(img1.height);
  He1_visible = true;
  picture_loaded = true;
  tnb.enabled = true;
  img1_visible = true;

  position_update_mode = true;
  // The logo position is recomputed only while the logo file exists; the text position is
  // recomputed every time.
  if (!Edit9.text.empty() && file_exists(Edit9.text)) recompute_logo_position();
  position_update_mode = false;
  recompute_text_position();
  processing_done = true;
}

void TForm4::render() {
  if (!picture_loaded || work_picture.empty()) return;
  img1_visible = false;
  // Each render starts from a fresh copy of work_picture, so text, logo and effects never pile up
  // across renders.
  Bitmap picture = work_picture;
  if (!kuvateksti.text.empty()) {
    // Negative positions are raised to 0.
    const int x = std::max(kokonaisluvuksi(Edit3.text), 0);
    const int y = std::max(kokonaisluvuksi(Edit4.text), 0);
    draw_text_transparent(picture, x, y, kuvateksti.text, apu_font_size, text_colour(),
                          kuvatekstil.position);
  }
  if (!scaled_logo.empty() && !Edit9.text.empty() && file_exists(Edit9.text))
    Alpha_Blend(picture, scaled_logo, std::max(kokonaisluvuksi(Edit11.text), 0),
                std::max(kokonaisluvuksi(Edit12.text), 0), tb2.position);
  // Effects run after the text and logo are drawn, so they change those too. The order is Edit7
  // (set from tkontrasti), then Edit6 (tkirkkaus), then Edit8 (tvaloisuus).
  updateeffects(picture, kokonaisluvuksi(Edit7.text), kokonaisluvuksi(Edit6.text),
                kokonaisluvuksi(Edit8.text));
  // The preview shows the JPEG as it will be published.
  Bitmap shown;
  // On failure result_jpeg is cleared, so Button1Click adds nothing, and the preview stays hidden.
  if (!encode_jpeg(picture, jpeg_quality, result_jpeg) ||
      !decode_jpeg(result_jpeg, shown, max_decoded_pixels)) {
    result_jpeg.clear();
    app().virhelogi("Kuvan pakkaus ep\xe4onnistui");
    return;
  }
  const PictureSize size = fit_preview({work_picture.width, work_picture.height});
  resample_box(shown, size.width, size.height);
  img1 = std::move(shown);
  img1_left = round_half_even((preview_width - img1.width) / 2.0L);
  img1_visible = true;
  ++img1_version;
}

void TForm4::Button1Click() {
  const std::uint32_t start = app().clock().tick_count();
  // This waits for a load still in progress. On timeout processing_done is forced true, so later
  // calls do not wait again, and this call adds nothing.
  while (!processing_done) {
    if (app().clock().tick_count() - start >= handover_wait_ms) {
      processing_done = true;
      app().virhelogi("Kuvan k\xe4sittely ei valmistunut");
      return;
    }
    app().pump().run();
    app().clock().sleep_ms(10);
  }
  if (!picture_loaded || result_jpeg.empty()) return;
  TForm2& editor = app().form2();
  // The editor holds at most five pictures, counted by the editor itself.
  if (editor.picture_count >= 5) {
    app().dialogs().show_message(no_more);
    return;
  }
  // The file gets a random name with the prefix vki and a .jpg ending in the listing picture
  // folder. Its bytes are the same JPEG the preview decoded.
  const std::string name =
      rndfilename(app().random(), listing_picture_folder(app()) + "vki", ".jpg");
  if (!write_file_atomic(name, result_jpeg)) {
    app().virhelogi("Kuvaa ei voitu tallentaa: " + name);
    app().dialogs().show_message("Kuvaa ei voitu tallentaa:\r\r" + name);
    return;
  }
  editor.image.text = name;
  editor.lataakuva(name);
  // The editor's seuraavakuva is enabled only while this list has a file after the current one,
  // which add_next moves to.
  editor.seuraavakuva.enabled = tw.item_index + 1 < static_cast<int>(tw.items.size());
  editor.kuvalisatty();
  Hide();
}

bool TForm4::add_next() {
  if (tw.item_index + 1 >= static_cast<int>(tw.items.size())) return false;
  // SeuraavaClick runs twChange, which loads the next file at once and sets processing_done true
  // again, so Button1Click finds the load finished.
  processing_done = false;
  SeuraavaClick();
  Button1Click();
  return true;
}

bool TForm4::select_title(const std::string& title) {
  if (title.empty()) return false;
  // This compares file names without their extension, ignoring Windows-1252 case; a name without a
  // dot is compared whole. The first match is selected, loaded and added at once.
  const std::string wanted = lower_cp1252(title);
  for (std::size_t i = 0; i < tw.items.size(); ++i) {
    const std::string& name = tw.items[i];
    const auto dot = name.rfind('.');
    if (lower_cp1252(name.substr(0, dot)) != wanted) continue;
    tw.item_index = static_cast<int>(i);
    twChange();
    Button1Click();
    return true;
  }
  return false;
}

void TForm4::tkirkkausChange() { Edit6.text = std::to_string(tkirkkaus.position); }
void TForm4::tkontrastiChange() { Edit7.text = std::to_string(tkontrasti.position); }
void TForm4::tvaloisuusChange() { Edit8.text = std::to_string(tvaloisuus.position); }

// While a bar is dragged, only its number field changes through the Change handlers; the picture
// is rendered again on release.
void TForm4::trackbar_released() {
  if (picture_loaded) render();
}

void TForm4::color_field_exit(Edit& field, TrackBar& bar) {
  // A typed value is clamped to -255..255 and written back, so "300" becomes 255 in both the bar
  // and the field.
  bar.position = std::clamp(kokonaisluvuksi(field.text), -255, 255);
  field.text = std::to_string(bar.position);
  if (picture_loaded) render();
}

void TForm4::Edit6Exit() { color_field_exit(Edit6, tkirkkaus); }
void TForm4::Edit7Exit() { color_field_exit(Edit7, tkontrasti); }
void TForm4::Edit8Exit() { color_field_exit(Edit8, tvaloisuus); }

// "Palauta oletukset"
void TForm4::XiButton1Click() {
  // render returns at once when no picture is loaded, so resetting without a picture only resets
  // the controls.
  tkirkkaus.position = tkontrasti.position = tvaloisuus.position = 0;
  Edit6.text = Edit7.text = Edit8.text = "0";
  render();
}

void TForm4::Kierra1Click() {
  if (!picture_loaded) return;
  // One quarter turn clockwise; process_file applies the whole rotation to the cached source
  // again.
  rotation = (rotation + 1) % 4;
  process_file();
}

void TForm4::Kierra2Click() {
  if (!picture_loaded) return;
  // Adding three quarters is one quarter counter-clockwise, and keeps rotation within 0..3 without
  // going negative.
  rotation = (rotation + 3) % 4;
  process_file();
}
