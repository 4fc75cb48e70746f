/*
 * Converts between the settings file's CR LF "Key:value" lines and the SettingsStore, and keeps
 * the two saved passwords in step with the desktop keyring. Reading parses every line, then looks
 * up in the keyring each password whose key came without a usable value; a password still written
 * scrambled in hex is kept as legacy and written back that way. Saving copies the main window's
 * account fields and runs every collector. It then syncs both passwords, warns when a store fails
 * unless keyring_warned is set, and writes the file with write_private_file_atomic.
 */
#include "app/settings_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/app.h"
#include "app/settings_store.h"
#include "queue/tform1.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

// Shown, or only logged when quiet, the first time a save finds the keyring failing.
const char* const keyring_failed_text =
    "Salasanaa ei voitu tallentaa, koska avainnippu ei ole k\xe4ytett\xe4viss\xe4.";

namespace {
constexpr std::uint16_t scramble_key = 31857;
constexpr std::uint16_t scramble_mul = 26203;
constexpr std::uint16_t scramble_add = 20551;

// Both directions advance the key from the scrambled byte, so Pura can rebuild every key from its
// own input and undo Salaa byte by byte; the sum and product wrap modulo 65536.
std::uint16_t next_key(std::uint16_t key, unsigned char scrambled) {
  return static_cast<std::uint16_t>((key + scrambled) * scramble_mul + scramble_add);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool decode_password(std::string_view value, std::string& password) {
  std::string scrambled;
  if (!HexToString(value, scrambled)) return false;
  password = Pura(scrambled);
  return true;
}

// Always at least two digits: 0 gives "00" and 12 gives "12", so a six-character list key plus the
// index makes the eight characters the reader skips.
std::string two_digits(std::size_t n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02zu", n);
  return buf;
}

// Puts a password the user wants saved into the keyring, or takes one away that the user
// no longer wants saved. False when the keyring did not answer a store.
bool sync_password(Keyring& keyring, const char* service, bool wanted, const std::string& account,
                   const std::string& password, SettingsStore::Saved& saved) {
  // Only a non-empty password for a named account is stored; any other case falls through and
  // removes what was saved.
  if (wanted && !password.empty() && !account.empty()) {
    // Nothing has changed since the last sync, so the keyring is not asked.
    if (!saved.legacy && saved.account == account && saved.password == password) return true;
    // A failed store leaves saved as it was, so a legacy password keeps its line in the file.
    if (keyring.store(service, account, password) != KeyringResult::Ok) return false;
    // The password moved to another account: the old account's item is not left behind.
    if (!saved.legacy && !saved.account.empty() && saved.account != account)
      keyring.clear(service, saved.account);
    // saved now mirrors the keyring item and is no longer legacy, so the file stops carrying the
    // scrambled password.
    saved = {false, account, password};
    return true;
  }
  // A legacy password was never in the keyring, so only a keyring item is cleared; resetting saved
  // also drops the legacy line from the next file.
  if (!saved.legacy && !saved.account.empty()) keyring.clear(service, saved.account);
  saved = {};
  return true;
}

// A password whose key line was read without a value waits in the keyring.
void fetch_password(App& app, const char* service, const std::string& account,
                    std::string& password, SettingsStore::Saved& saved) {
  if (account.empty()) return;
  // The account is recorded even when nothing is found, so a later sync compares against it and
  // clears under it.
  saved = {false, account, {}};
  std::string found;
  switch (app.settings.keyring.lookup(service, account, found)) {
    case KeyringResult::Ok:
      password = found;
      saved.password = found;
      break;
    case KeyringResult::NotFound:
      break;
    case KeyringResult::Unavailable:
      // Only logged; the password keeps the value reading gave it.
      app.virhelogi("Salasanaa ei saatu avainnipusta (" + std::string(service) + ")");
      break;
  }
}
}  // namespace

std::string Salaa(std::string_view text) {
  std::string out(text.size(), '\0');
  std::uint16_t key = scramble_key;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) ^ (key >> 8));
    out[i] = static_cast<char>(c);
    key = next_key(key, c);
  }
  return out;
}

std::string Pura(std::string_view text) {
  std::string out(text.size(), '\0');
  std::uint16_t key = scramble_key;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out[i] = static_cast<char>(c ^ (key >> 8));
    key = next_key(key, c);
  }
  return out;
}

// Two uppercase digits per byte, high nibble first: byte 0x3A gives "3A".
std::string StringToHex(std::string_view text) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    out += digits[c >> 4];
    out += digits[c & 0x0F];
  }
  return out;
}

bool HexToString(std::string_view hex, std::string& text) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = hex_digit(hex[i]);
    const int lo = hex_digit(hex[i + 1]);
    // One bad digit fails the whole decode and leaves text untouched; empty input gives empty text
    // and true.
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  text = std::move(out);
  return true;
}

// Fields whose keys are absent keep the store's values, and lines with unknown keys are ignored.
void read_settings_text(SettingsStore& store, std::string_view text) {
  auto& m = store.main;
  auto& s = store.settings;
  auto& p = store.picture;
  auto& sales = store.sales;
  // A file without the key gives the picture window the settings window's font size.
  p.kuvafontti = "40";
  // Flag keys are matched together with their value, so "Tuvoraplus:0" or "Valimuisti:1" matches
  // nothing and leaves the store's setting as it was.
  for (const std::string& line : split_lines(text)) {
    auto is = [&line](std::string_view key) { return line.rfind(key, 0) == 0; };
    auto value = [&line](std::string_view key) { return line.substr(key.size()); };
    auto number = [&](std::string_view key) { return kokonaisluvuksi(value(key)); };
    auto set_if_not_empty = [&](std::string_view key, std::string& target) {
      std::string v = value(key);
      if (!v.empty()) target = std::move(v);
    };
    auto set_if_number = [&](std::string_view key, int& target) {
      const int v = number(key);
      if (v >= 0) target = v;
    };

    if (is("Kuvatiedosto:")) {
      // Kept only when the named file exists; otherwise the store's value stays.
      if (file_exists(value("Kuvatiedosto:"))) p.Edit9 = value("Kuvatiedosto:");
    } else if (is("Kuvatiedostow:")) {
      set_if_not_empty("Kuvatiedostow:", p.Edit10);
    } else if (is("Kuvatiedostop:")) {
      set_if_number("Kuvatiedostop:", p.cb2);
    } else if (is("Kuvatiedostol:")) {
      set_if_number("Kuvatiedostol:", p.tb2);
    } else if (is("Serveri:")) {
      set_if_not_empty("Serveri:", s.serveri);
    } else if (is("Laskurinvari:")) {
      std::uint32_t colour = 0;
      if (HtmlToColor(value("Laskurinvari:"), colour)) s.ColorBox3 = colour;
    } else if (is("Paivita:")) {
      const std::string v = value("Paivita:");
      // The first character, the flag settings_text writes before the day, is dropped: "1abc"
      // gives the day "abc", and a lone "1" gives an empty day.
      m.paivita_day = v.size() > 1 ? v.substr(1) : std::string();
    } else if (is("Tuvoraplus:1")) {
      s.tuvoraplus = true;
    } else if (is("Tunnistautunut:1")) {
      s.Tunnistautunut = true;
    } else if (is("Valimuisti:0")) {
      s.usecache = false;
    } else if (is("Tuvoraaika:0")) {
      s.tuvoraaika = false;
    } else if (is("Tagit:")) {
      set_if_number("Tagit:", s.tagit);
    } else if (is("Kuvafontti:")) {
      // Fills both the settings and picture values, replacing the "40" set above.
      s.kuvafontti = p.kuvafontti = value("Kuvafontti:");
    } else if (is("Kuvateksti:")) {
      s.kuvateksti = p.kuvateksti = value("Kuvateksti:");
    } else if (is("Logonpaikka:")) {
      set_if_number("Logonpaikka:", s.logonpaikka);
      set_if_number("Logonpaikka:", p.logonpaikka);
    } else if (is("Kuvatekstiv:")) {
      set_if_number("Kuvatekstiv:", s.kuvatekstiv);
      set_if_number("Kuvatekstiv:", p.kuvatekstiv);
    } else if (is("Kuvatekstil:")) {
      const int v = number("Kuvatekstil:");
      if (v >= 0) {
        p.kuvatekstil = v;
        // The picture keeps the number, and the settings window gets it scaled: 255 gives "100"
        // and 128 gives "50".
        s.kuvatekstil = std::to_string(std::lround(v / 2.55));
      }
    } else if (is("Lisaalogo:0")) {
      s.lisaalogo = false;
    } else if (is("Omapalvelin:")) {
      s.omapalvelin = value("Omapalvelin:");
    } else if (is("KuvanleveysL:")) {
      set_if_not_empty("KuvanleveysL:", s.Edit4);
    } else if (is("KuvankorkeusL:")) {
      set_if_not_empty("KuvankorkeusL:", s.Edit5);
    } else if (is("Laskurintyyppi:")) {
      set_if_number("Laskurintyyppi:", s.rg);
    } else if (is("hkts:")) {
      // Any value other than exactly 1 turns this off.
      s.hkts = line == "hkts:1";
    } else if (is("aui:0")) {
      s.aui = false;
    } else if (is("hkt:")) {
      set_if_not_empty("hkt:", s.hktunnus);
    } else if (is("hks:")) {
      std::string password;
      if (decode_password(value("hks:"), password)) {
        s.hksalasana = password;
        // Marked legacy without an account; lue_asetukset fills in the account after the whole
        // file is read.
        store.saved_host_password = {true, {}, password};
      }
    } else if (is("Lataapohja:")) {
      store.editor.lp = line == "Lataapohja:1";
    } else if (is("UserType:")) {
      set_if_number("UserType:", s.usertype);
    } else if (is("UserId:")) {
      m.userid = value("UserId:");
    } else if (is("Password:")) {
      // The key alone turns saving on; a value that decodes is a legacy password kept in the file,
      // and an empty one leaves the password to the keyring lookup after reading.
      m.savepw = true;
      m.password.clear();
      store.saved_password = {};
      std::string password;
      const std::string v = value("Password:");
      if (!v.empty() && decode_password(v, password)) {
        m.password = password;
        store.saved_password = {true, {}, password};
      }
    } else if (is("UseWinhttp:1")) {
      s.winhttp = true;
    } else if (is("myyd1:") || is("osto1:") || is("myyd2:") || is("osto2:")) {
      auto& lines = is("myyd1:")   ? sales.myyd1
                    : is("osto1:") ? sales.osto1
                    : is("myyd2:") ? sales.myyd2
                                   : sales.osto2;
      // Skips the six-character key and the two-digit index; lines go into the list in file order,
      // not by that index.
      lines.push_back(line.size() > 8 ? line.substr(8) : std::string());
    } else if (is("postikulut:")) {
      set_if_not_empty("postikulut:", sales.Edit3);
    } else if (is("tilinumero:")) {
      sales.Edit5 = value("tilinumero:");
    } else if (is("valuutta:")) {
      // Only exactly "valuutta:1" gives 1; anything else gives 0.
      sales.valuutta = line == "valuutta:1" ? 1 : 0;
    } else if (is("kuvienpolku:")) {
      p.picture_folder_setting = value("kuvienpolku:");
    }
  }
}

// Flag keys are written only in the state the reader matches; for example, "Valimuisti:0" is
// written only when usecache is off.
std::string settings_text(const SettingsStore& store) {
  const auto& m = store.main;
  const auto& s = store.settings;
  const auto& p = store.picture;
  const auto& sales = store.sales;
  std::string out;
  auto line = [&out](const std::string& text) { out += text + "\r\n"; };
  auto n = [](int v) { return std::to_string(v); };

  line("Kuvatiedosto:" + p.Edit9);
  line("Kuvatiedostow:" + p.Edit10);
  line("Kuvatiedostop:" + n(p.cb2));
  line("Kuvatiedostol:" + n(p.tb2));
  line("Serveri:" + s.serveri);
  line("Laskurinvari:" + ColorToHtml1(s.ColorBox3));
  line(s.updates ? "Paivita:1" + m.paivita_day : std::string("Paivita:0"));
  if (s.tuvoraplus) line("Tuvoraplus:1");
  if (s.Tunnistautunut) line("Tunnistautunut:1");
  if (!s.usecache) line("Valimuisti:0");
  if (!s.tuvoraaika) line("Tuvoraaika:0");
  line("Tagit:" + n(s.tagit));
  if (!s.kuvafontti.empty()) line("Kuvafontti:" + s.kuvafontti);
  if (!s.kuvateksti.empty()) line("Kuvateksti:" + s.kuvateksti);
  line("Logonpaikka:" + n(s.logonpaikka));
  line("Kuvatekstiv:" + n(s.kuvatekstiv));
  line("Kuvatekstil:" + n(p.kuvatekstil));
  if (!s.lisaalogo) line("Lisaalogo:0");
  if (!s.omapalvelin.empty()) line("Omapalvelin:" + s.omapalvelin);
  line("KuvanleveysL:" + s.Edit4);
  line("KuvankorkeusL:" + s.Edit5);
  line("Laskurintyyppi:" + n(s.rg));
  line(s.hkts ? "hkts:1" : "hkts:0");
  if (!s.aui) line("aui:0");
  line("hkt:" + s.hktunnus);
  // "hks:" is no longer written once the picture host's password is in the keyring; an old
  // line stays until the keyring has taken it.
  if (store.saved_host_password.legacy)
    line("hks:" + StringToHex(Salaa(store.saved_host_password.password)));
  line(store.editor.lp ? "Lataapohja:1" : "Lataapohja:0");
  line("UserType:" + n(s.usertype));
  line("UserId:" + m.userid);
  // The key alone says the password is saved; the password itself is in the keyring.
  if (store.saved_password.legacy)
    line("Password:" + StringToHex(Salaa(store.saved_password.password)));
  else if (m.savepw && !m.password.empty())
    line("Password:");
  if (s.winhttp) line("UseWinhttp:1");
  // Lists go out in a fixed order, each line being key, two-digit index and text.
  for (const auto& [key, lines] :
       {std::pair{"myyd1:", &sales.myyd1}, std::pair{"osto1:", &sales.osto1},
        std::pair{"myyd2:", &sales.myyd2}, std::pair{"osto2:", &sales.osto2}})
    for (std::size_t i = 0; i < lines->size(); ++i) line(key + two_digits(i) + (*lines)[i]);
  line("postikulut:" + sales.Edit3);
  if (!sales.Edit5.empty()) line("tilinumero:" + sales.Edit5);
  if (sales.valuutta > 0) line("valuutta:" + n(sales.valuutta));
  line("kuvienpolku:" + p.picture_folder_setting);
  return out;
}

void lue_asetukset(App& app, const std::string& file_name) {
  std::string text;
  // A missing or unreadable file leaves the store untouched, settings_loaded included.
  if (!read_file(file_name, text)) return;
  SettingsStore& store = app.settings;
  store.settings_loaded = true;
  read_settings_text(store, text);

  auto& m = store.main;
  auto& s = store.settings;
  // The keyring is asked only when "Password:" came without a decodable value; a legacy password
  // just gets the account read with it.
  if (m.savepw && !store.saved_password.legacy)
    fetch_password(app, keyring_marketplace, m.userid, m.password, store.saved_password);
  else if (store.saved_password.legacy)
    store.saved_password.account = m.userid;
  // The host password is looked up only when its saving flag is on and no legacy one was read.
  if (store.saved_host_password.legacy)
    store.saved_host_password.account = s.hktunnus;
  else if (s.hkts)
    fetch_password(app, keyring_picture_host, s.hktunnus, s.hksalasana, store.saved_host_password);
}

bool tallenna_asetukset(App& app, bool quiet) {
  SettingsStore& store = app.settings;
  const TForm1& f = app.form1();
  // The main window's fields go into the store first, because the syncs and the file text read
  // them from there.
  store.main.userid = f.userid.text;
  store.main.password = f.password.text;
  store.main.savepw = f.savepw.checked;
  for (const auto& collect : store.collectors) collect(store);

  const auto& s = store.settings;
  bool saved = sync_password(store.keyring, keyring_marketplace, store.main.savepw,
                             store.main.userid, store.main.password, store.saved_password);
  // The call stands before && so that the host password syncs even when the first sync failed.
  saved = sync_password(store.keyring, keyring_picture_host, s.hkts, s.hktunnus, s.hksalasana,
                        store.saved_host_password) &&
          saved;
  // A keyring failure does not change the result, which tells only whether the file was written.
  if (!saved && !store.keyring_warned) {
    store.keyring_warned = true;
    if (quiet)
      app.virhelogi(keyring_failed_text);
    else
      app.dialogs().show_message(keyring_failed_text);
  }
  // The account, the bank account and the message templates are the user's alone.
  return write_private_file_atomic(app.data_folder + "Vorkalo.dat", settings_text(store));
}
