/*
 * The settings window. The constructor builds the five pages of controls, then fills them from the
 * settings store when a file was read, and makes sure the cache option and the counter address are
 * usable. It registers copy_settings_out as a collector so the store gets the controls' current
 * values at each save. copy_settings_in also fills the picture window's text tab, so that window
 * must exist first. The remaining handlers open the data folder or links, empty the cache, and
 * check the picture size and own-server fields when the user leaves them.
 */
#include "app/tform7.h"

#include <filesystem>
#include <system_error>

#include "app/app.h"
#include "app/settings_store.h"
#include "pictures/tform4.h"
#include "queue/tform1.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// Addresses the maker's counter has had; an address beginning with one of these, or
// holding the old service's path, is the maker's and is drawn anew.
const char* const old_counter_addresses[] = {"http://www.vorkalo.fi/", "http://vorkalo.fi/"};
// Matched anywhere in the lowercased address, not only at its start.
const char* const old_counter_service_path = "/vorkalolaskuri/";

CheckBox check(const char* caption, bool checked, bool enabled = true) {
  CheckBox c;
  c.caption = caption;
  c.checked = checked;
  c.enabled = enabled;
  return c;
}

Label label(const char* caption) {
  Label l;
  l.caption = caption;
  return l;
}

Edit edit(const char* text, int max_length = 0) {
  Edit e;
  e.text = text;
  e.max_length = max_length;
  return e;
}

template <class List>
void set_index(List& list, int index) {
  // Indices out of range are ignored, so the control keeps the index it was built with; e.g. tagit
  // has 3 items, so a stored 5 leaves item 0 selected.
  if (index >= 0 && index < static_cast<int>(list.items.size())) list.item_index = index;
}

// The clamp of the own server's largest picture size.
void clamp_size(Edit& e) {
  // A result of -1 from text other than "-1" is taken as unreadable. Example: "abc" gives "1000",
  // "-1" or "300" gives "500", "2000" gives "1500", and "1024" stays.
  const int v = kokonaisluvuksi(e.text);
  if (v == -1 && e.text != "-1")
    e.text = "1000";
  else if (v < 500)
    e.text = "500";
  else if (v > 1500)
    e.text = "1500";
}
}  // namespace

// logo_page is built over the picture window, so app.form4() must already exist. init_controls
// runs first because the caption is taken from page 0.
TForm7::TForm7(App& app) : Form(app), logo_page(&app.form4()) {
  init_controls();
  caption = PageControl1.pages[0].caption;
  // 1.
  Edit1.text = app.data_folder;
  // Counter 1 is the default before the store is read. Step 4 may still replace it, so a maker's
  // address never survives a start unchanged; a stored counter 2 may become 1 or 3.
  serveri.text = counter_address(1);
  // 2.
  if (app.settings.settings_loaded) copy_settings_in(app.settings);
  // 3.
  check_cache_folder();
  // 4. The counter address rule: the maker's addresses are spread over its three counters.
  if (serveri.text.empty() || is_maker_counter(serveri.text))
    serveri.text = counter_address(app.random().next(3) + 1);
  // Runs at each save, so the file gets whatever the controls hold at that moment rather than the
  // values read at start.
  app.settings.on_save([this](SettingsStore& s) { copy_settings_out(s); });
  app.note_created("TForm7");
  // 5. The settings window is created after the windows whose values it holds; it starts
  // the main window's one-second timer as the last step.
  app.form1().Timer1.enabled = true;
}

void TForm7::init_controls() {
  for (const char* page :
       {"Yleiset asetukset", "K\xe4ytt\xe4j\xe4", "K\xe4vij\xe4laskuri", "Lis\xe4kuvat", "Logo"}) {
    TabSheet t;
    t.caption = page;
    PageControl1.pages.push_back(t);
  }

  // copy_settings_in never sets this control, but copy_settings_out writes its state to the store.
  updates = check("Tarkista p\xe4ivityksi\xe4", true, false);
  tuvoraaika = check("K\xe4yt\xe4 Tuvoran aikaa", true);
  Edit1_label = label("Ty\xf6hakemisto");
  Edit1.read_only = true;
  XiButton1 = make_button("Avaa");
  usecache = check("Sulkeutuneiden kohteiden v\xe4limuisti", true);
  XiButton7 = make_button("Tyhjenn\xe4");
  winhttp = check("K\xe4yt\xe4 Winhttp:t\xe4 (Vaatii uudelleenk\xe4ynnistyksen)", false);
  // Both request objects are the same transport here: the choice is kept, not offered.
  winhttp.visible = false;
  XiButton2 = make_button("OK");

  usertype.caption = "K\xe4ytt\xe4j\xe4 tyyppi";
  usertype.items = {"Yksityinen", "Yritys", "Kauppa"};
  usertype.item_index = 0;
  Tunnistautunut = check("Tunnistautunut", false, false);
  tuvoraplus = check("Tuvoraplus", false, false);
  XiButton6 = make_button("OK");

  ColorBox3_label = label("K\xe4vij\xe4laskurin v\xe4ri:");
  ColorBox3.selected = clRed;
  rg.caption = "Laskurin tyyppi:";
  rg.items = {"Katsottu 10 kertaa", "0010"};
  rg.item_index = 0;
  serveri_label = label("K\xe4vij\xe4laskurin osoite:");
  serveri_note = label("(\xc4l\xe4 muuta, ellet k\xe4yt\xe4 omaa palvelinta)");
  XiButton3 = make_button("OK");

  Edit4_label = label("Maksimi");
  Edit5_label = label("x");
  Edit4 = edit("1024");
  Edit5 = edit("1500");
  tagit_label = label("Tagit");
  tagit.items = {"<P></P>", "<BR>", "Ei mit\xe4\xe4n"};
  tagit.item_index = 0;
  omapalvelin_label = label("Oma kuvapalvelin");
  Label36 = label("Lue asennusohjeet");
  Label37 = label("Tuvorakuva");
  hkts = check("Tallenna salasana", false);
  hktunnus_label = label("Tunnus:");
  hksalasana_label = label("Salasana:");
  aui = check("Avaa uuteen ikkunaan", true);
  XiButton4 = make_button("OK");
}

// For n = 2 the result is maker_base + "laskuri2/laskuri.php".
std::string TForm7::counter_address(int n) const {
  return app().deployment().maker_base + "laskuri" + std::to_string(n) + "/laskuri.php";
}

bool TForm7::is_maker_counter(const std::string& address) const {
  // rfind(prefix, 0) == 0 tests "begins with". Both sides are lowercased, so case does not matter.
  const std::string lower = lower_cp1252(address);
  auto begins = [&lower](const std::string& prefix) { return lower.rfind(prefix, 0) == 0; };
  return begins(lower_cp1252(app().deployment().maker_base)) || begins(old_counter_addresses[0]) ||
         begins(old_counter_addresses[1]) ||
         lower.find(old_counter_service_path) != std::string::npos;
}

void TForm7::copy_settings_in(const SettingsStore& store) {
  const auto& s = store.settings;
  // An empty stored address keeps counter 1, which step 4 of the constructor then redraws.
  if (!s.serveri.empty()) serveri.text = s.serveri;
  ColorBox3.selected = s.ColorBox3;
  tuvoraplus.checked = s.tuvoraplus;
  Tunnistautunut.checked = s.Tunnistautunut;
  usecache.checked = s.usecache;
  tuvoraaika.checked = s.tuvoraaika;
  set_index(tagit, s.tagit);
  // The Logo page takes the settings section's text values; the picture window below takes the
  // picture section's own set.
  logo_page.kuvafontti.text = s.kuvafontti;
  logo_page.kuvateksti.text = s.kuvateksti;
  set_index(logo_page.logonpaikka, s.logonpaikka);
  set_index(logo_page.kuvatekstiv, s.kuvatekstiv);
  logo_page.kuvatekstil.text = s.kuvatekstil;
  logo_page.lisaalogo.checked = s.lisaalogo;
  omapalvelin.text = s.omapalvelin;
  Edit4.text = s.Edit4;
  Edit5.text = s.Edit5;
  set_index(rg, s.rg);
  hkts.checked = s.hkts;
  aui.checked = s.aui;
  hktunnus.text = s.hktunnus;
  hksalasana.text = s.hksalasana;
  set_index(usertype, s.usertype);
  winhttp.checked = s.winhttp;

  // The picture window's text tab.
  const auto& p = store.picture;
  TForm4& pictures = app().form4();
  pictures.kuvateksti.text = p.kuvateksti;
  pictures.kuvafontti.text = p.kuvafontti;
  // The measuring label shows the same text as the overlay edit.
  pictures.apu.caption = p.kuvateksti;
  // The font size changes only for a positive number, so "0" or unreadable text keeps the current
  // size.
  if (const int size = kokonaisluvuksi(p.kuvafontti); size > 0) pictures.apu_font_size = size;
  set_index(pictures.logonpaikka, p.logonpaikka);
  set_index(pictures.kuvatekstiv, p.kuvatekstiv);
  pictures.kuvatekstil.position = p.kuvatekstil;
}

void TForm7::copy_settings_out(SettingsStore& store) {
  auto& s = store.settings;
  s.updates = updates.checked;
  // Every settings field is overwritten. In the picture section only the text-tab fields are, so
  // Edit9, Edit10, cb2, tb2 and the folder stay as read.
  s.serveri = serveri.text;
  s.ColorBox3 = ColorBox3.selected;
  s.tuvoraplus = tuvoraplus.checked;
  s.Tunnistautunut = Tunnistautunut.checked;
  s.usecache = usecache.checked;
  s.tuvoraaika = tuvoraaika.checked;
  s.tagit = tagit.item_index;
  s.kuvafontti = logo_page.kuvafontti.text;
  s.kuvateksti = logo_page.kuvateksti.text;
  s.logonpaikka = logo_page.logonpaikka.item_index;
  s.kuvatekstiv = logo_page.kuvatekstiv.item_index;
  s.kuvatekstil = logo_page.kuvatekstil.text;
  s.lisaalogo = logo_page.lisaalogo.checked;
  s.omapalvelin = omapalvelin.text;
  s.Edit4 = Edit4.text;
  s.Edit5 = Edit5.text;
  s.rg = rg.item_index;
  s.hkts = hkts.checked;
  s.aui = aui.checked;
  s.hktunnus = hktunnus.text;
  s.hksalasana = hksalasana.text;
  s.usertype = usertype.item_index;
  s.winhttp = winhttp.checked;

  auto& p = store.picture;
  const TForm4& pictures = app().form4();
  p.kuvateksti = pictures.kuvateksti.text;
  p.kuvafontti = pictures.kuvafontti.text;
  p.logonpaikka = pictures.logonpaikka.item_index;
  p.kuvatekstiv = pictures.kuvatekstiv.item_index;
  p.kuvatekstil = pictures.kuvatekstil.position;
}

void TForm7::show_page(int page) {
  // A page out of range keeps the current page, but the caption is still refreshed and the window
  // is still raised.
  if (page >= 0 && page < static_cast<int>(PageControl1.pages.size()))
    PageControl1.active_page = page;
  PageControl1Change();
  BringToFront();
}

void TForm7::PageControl1Change() {
  const int page = PageControl1.active_page;
  if (page >= 0 && page < static_cast<int>(PageControl1.pages.size()))
    caption = PageControl1.pages[static_cast<std::size_t>(page)].caption;
}

void TForm7::check_cache_folder() {
  if (folder_exists(app().data_folder + "cache")) return;
  usecache.checked = false;
  usecache.enabled = false;
}

void TForm7::OKClick() { Close(); }

// "Avaa"
void TForm7::XiButton1Click() { app().avaalinkki(app().data_folder); }

// "Tyhjennä"
void TForm7::XiButton7Click() {
  namespace fs = std::filesystem;
  // Only the folder's top level is scanned. The endings are matched case-sensitively on the cp1252
  // name, and files that cannot be removed are skipped.
  const fs::path folder(path_to_os(app().data_folder + "cache"));
  std::error_code ec;
  // An error opening or advancing the iterator ends the loop quietly; the message below is still
  // shown.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = utf8_to_cp1252(it->path().filename().string());
    for (const char* ext : {".xml", ".txt", ".json"}) {
      const std::string e(ext);
      if (name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0) {
        std::error_code ignored;
        fs::remove(it->path(), ignored);
        break;
      }
    }
  }
  app().dialogs().show_message("Tyhjennetty!");
}

// Also handles Enter (see the header), so the value is clamped before it is stored.
void TForm7::Edit4Exit() { clamp_size(Edit4); }
void TForm7::Edit5Exit() { clamp_size(Edit5); }

void TForm7::omapalvelinExit() {
  // An upload script on the user's own server: an http or https address of a ".php" page.
  const std::string lower = lower_cp1252(omapalvelin.text);
  const bool web =
      lower.find("http://") != std::string::npos || lower.find("https://") != std::string::npos;
  if (web && lower.find(".php") != std::string::npos) return;
  app().dialogs().show_message("Lue ohjeet miten k\xe4ytt\xe4\xe4 omaa palvelinta!");
  omapalvelin.text.clear();
}

void TForm7::Label36Click() {
  app().avaalinkki(app().deployment().maker_base + "omapalvelin.html");
}

void TForm7::Label37Click() { app().avaalinkki(app().deployment().tuvorakuva_base); }

// Makes the main window usable again when this window closes.
void TForm7::FormClose() { app().form1().enabled = true; }
