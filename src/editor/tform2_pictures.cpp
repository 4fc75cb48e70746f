// The listing editor's five picture slots, its preview and the picture area.
#include <algorithm>

#include "app/app.h"
#include "app/tform7.h"
#include "editor/item_document.h"
#include "editor/tform2.h"
#include "listings/tform9.h"
#include "pictures/marketplace_pictures.h"
#include "pictures/tform4.h"
#include "queue/tform1.h"
#include "util/files.h"

namespace {
constexpr const char* no_picture = "Ei kuvaa";
constexpr const char* click_to_load = "Lataa kuva (klikkaa)";
constexpr const char* no_more = "Ei voi lis\xe4t\xe4 enemp\xe4\xe4 kuvia!";
}  // namespace

// The preview changes only when the file loaded. On failure the empty name is returned and the
// previous preview stays.
std::string TForm2::lataakuva(const std::string& name) {
  PreviewPicture p;
  const std::string file = ::lataakuva(app(), name, p);
  if (file.empty()) return file;
  preview = std::move(p);
  preview_file = file;
  ++preview_version;
  return file;
}

// preview_version moves on clearing as well as on loading.
void TForm2::clear_preview() {
  preview = {};
  preview_file.clear();
  ++preview_version;
}

// Appends image.text as the new last slot and makes it current. With all 5 slots full, nothing
// happens.
void TForm2::kuvalisatty() {
  if (picture_count >= 5) return;
  ++picture_count;
  current_picture = picture_count;
  picture_files[static_cast<std::size_t>(picture_count - 1)] = image.text;
  tarkistapainikkeet();
}

// n is 1-based; values outside 1 to 5 are ignored.
void TForm2::vaihda_kuvaa(int n) {
  if (n < 1 || n > 5) return;
  current_picture = n;
  const auto i = static_cast<std::size_t>(n - 1);
  // A slot whose file cannot be shown must not keep the previous slot's picture.
  clear_preview();
  XiPanel3.caption = no_picture;
  if (!picture_files[i].empty()) {
    image.text = lataakuva(picture_files[i]);
  } else {
    image.text.clear();
    // An empty slot with a known marketplace address offers the load prompt, which Image1Click
    // acts on.
    if (!picture_urls[i].empty()) XiPanel3.caption = click_to_load;
  }
  tarkistapainikkeet();
}

// Forward stops at the last filled slot and back stops at slot 1.
void TForm2::eteenClick() {
  if (current_picture < picture_count) vaihda_kuvaa(current_picture + 1);
}

void TForm2::taakseClick() {
  if (current_picture > 1) vaihda_kuvaa(current_picture - 1);
}

void TForm2::ValitsekuvaClick() {
  if (transfer_running()) return;
  if (picture_count < 5) {
    app().form4().FormShow();
    app().form4().BringToFront();
  } else {
    app().dialogs().show_message(no_more);
  }
}

void TForm2::seuraavakuvaClick() {
  if (transfer_running()) return;
  if (picture_count >= 5) {
    app().dialogs().show_message(no_more);
    return;
  }
  // The next file of the picture window's list is processed and handed over; without
  // one the button goes off.
  if (!app().form4().add_next()) seuraavakuva.enabled = false;
}

void TForm2::tyhjennakuvaClick() {
  if (transfer_running()) return;
  // The delete question comes only for a file that exists. Cancel ends everything; No keeps the
  // file on disk but still removes the slot.
  if (!image.text.empty() && file_exists(image.text)) {
    switch (app().dialogs().message("Poistetaanko kuvatiedosto levylt\xe4?\r\r" + image.text,
                                    DialogButtons::YesNoCancel)) {
      case DialogResult::Yes:
        delete_file(image.text);  // a failure is ignored
        break;
      case DialogResult::No:
        break;
      default:
        return;
    }
  }
  clear_preview();
  XiPanel3.caption = no_picture;
  image.text.clear();
  // With no slots or none current, only the field and preview are cleared.
  if (picture_count <= 0 || current_picture < 1) {
    current_picture = 0;
    tarkistapainikkeet();
    return;
  }
  // The later slots move down one place. Removing slot 2 of 4 moves slots 3, 4 and 5 to 2, 3 and
  // 4, clears slot 5, and leaves a count of 3 with slot 1 current.
  for (int i = current_picture; i < 5; ++i) {
    const auto to = static_cast<std::size_t>(i - 1);
    picture_files[to] = picture_files[to + 1];
    picture_urls[to] = picture_urls[to + 1];
  }
  picture_files[4].clear();
  picture_urls[4].clear();
  --picture_count;
  current_picture = std::max(current_picture - 1, 1);
  // Removing the only picture leaves no current slot.
  if (picture_count == 0) current_picture = 0;
  if (current_picture > 0) {
    const auto i = static_cast<std::size_t>(current_picture - 1);
    image.text = lataakuva(picture_files[i]);
    if (image.text.empty() && !picture_urls[i].empty()) XiPanel3.caption = click_to_load;
  }
  tarkistapainikkeet();
}

// Remembers the field's text so imageExit can restore it.
void TForm2::imageEnter() { image_entered_text_ = image.text; }

void TForm2::imageExit() {
  if (transfer_running()) {
    image.text = image_entered_text_;
    return;
  }
  // Quotes are stripped before loading, as around a pasted path.
  std::erase(image.text, '"');
  // A name that cannot be loaded puts the earlier text back.
  if (lataakuva(image.text).empty()) {
    image.text = image_entered_text_;
    return;
  }
  XiPanel3.caption = no_picture;
  // With slots already filled, the current slot takes the new file; otherwise it becomes slot 1
  // through kuvalisatty.
  if (picture_count > 0) {
    if (current_picture >= 1)
      picture_files[static_cast<std::size_t>(current_picture - 1)] = image.text;
  } else {
    kuvalisatty();
  }
}

// Stores the file in slot n. It is shown only when slot n is current or no slot is, and then
// through imageEnter and imageExit so the same checks apply.
void TForm2::take_picture_file(int n, const std::string& file) {
  if (n < 1 || n > 5) return;
  picture_files[static_cast<std::size_t>(n - 1)] = file;
  if (current_picture == n || current_picture == 0) {
    imageEnter();
    image.text = file;
    imageExit();
  }
}

TForm2::Transfer::Transfer(TForm2& editor) : editor_(editor) {
  // Transfers can nest; only the outermost one clears the cancelled flag.
  if (editor_.transfer_depth_++ == 0) editor_.transfer_cancelled_ = false;
  for (Control* c : std::initializer_list<Control*>{
           &editor_.XiButton4, &editor_.XiButton8, &editor_.XiButton2, &editor_.XiButton6,
           &editor_.XiButton1, &editor_.ListBox1, &editor_.Valitsekuva, &editor_.seuraavakuva,
           &editor_.tyhjennakuva, &editor_.tw, &editor_.image, &editor_.ai1, &editor_.ih0,
           &editor_.ih1, &editor_.hk1, &editor_.hk2, &editor_.os0, &editor_.os1}) {
    // Each control's previous state is saved, so a control that was already disabled stays
    // disabled afterwards.
    enabled_.emplace_back(c, c->enabled);
    c->enabled = false;
  }
}

TForm2::Transfer::~Transfer() {
  // The saved states are restored. In nested transfers, the inner one restores the disabled state
  // the outer one set.
  for (auto& [control, was] : enabled_) control->enabled = was;
  --editor_.transfer_depth_;
}

void TForm2::Image1Click() {
  if (current_picture < 1 || transfer_running()) return;
  // An open listing's pictures stay on the marketplace.
  if (app().form9().edited_row > 0) return;
  // Closed and open listings in the editor come with their windows; here the queue row.
  TForm1& main = app().form1();
  const int row = main.edited_queue_row;
  // Row 0 and rows past the grid are ignored.
  if (row < 1 || row >= main.sg.row_count()) return;
  // Only the load prompt or an earlier "Lukuvirhe" lets the click fetch; after a successful load
  // the caption is "Ei kuvaa".
  if (XiPanel3.caption == no_picture) return;
  // The editor's own address: "Poista kuva" may have moved the slots since the row opened.
  const int n = current_picture;
  const std::string address = picture_urls[static_cast<std::size_t>(n - 1)];
  if (address.empty()) return;
  App& a = app();
  std::string file;
  bool ok = item_picture_address_allowed(address, a.deployment().tuvorakuva_base,
                                         a.deployment().api_base);
  if (!ok) {
    a.virhelogi("Kuvaa ei haettu, osoite ei ole kauppapaikan: " + address);
  } else {
    const Transfer transfer(*this);
    // The item number is taken from the queue row's Kohde column.
    ok = fetch_listing_picture(a, main.sg.cell(col::Kohde, row), address, file) && !file.empty();
    if (transfer.cancelled()) return;
  }
  // The slots cannot move during the download: slot n is still the picture clicked.
  if (ok) take_picture_file(n, file);
  // The caption changes only if the user is still on slot n.
  if (current_picture == n) XiPanel3.caption = ok ? no_picture : "Lukuvirhe";
  // A failed fetch saves the error log.
  if (!ok) a.save_errorlog();
}

void TForm2::XiPanel3DropFiles(const std::vector<std::string>& files) {
  if (!Valitsekuva.enabled || transfer_running() || files.empty()) return;
  // The drop is refused as a whole: 3 files with 3 slots used make 6, which is over 5.
  if (static_cast<int>(files.size()) + picture_count > 5) {
    app().dialogs().show_message("Voit pudottaa max 5 kuvaa!");
    return;
  }
  for (const std::string& dropped : files) {
    const std::string file = raahauskuva(app(), dropped, app().form7().logo_page);
    if (file.empty()) continue;  // "Kuva virhe!" was shown; the others still come
    image.text = file;
    lataakuva(file);
    XiPanel3.caption = no_picture;
    kuvalisatty();
    // Events are handled between files, so the editor updates after each picture.
    app().pump().run();
  }
}
