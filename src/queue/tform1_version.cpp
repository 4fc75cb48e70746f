// TForm1: the version check, the self-update and the desktop shortcut.
#include <sys/stat.h>

#include "app/app.h"
#include "app/data_folder.h"
#include "app/desktop_entry.h"
#include "app/tform7.h"
#include "app/version_check.h"
#include "net/download.h"
#include "net/http.h"
#include "queue/tform1.h"
#include "util/embedded.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
const char* const update_failed = "P\xe4ivitt\xe4minen ei onnistunut! ";

std::string manual_hint(const App& a) {
  return "P\xe4ivityksen voi tehd\xe4 manuaalisesti " + a.deployment().maker_base;
}
}  // namespace

// Callers hide XiPanel8 themselves once the work ends.
void TForm1::show_busy(const std::string& text) {
  Label2.caption = text;
  XiPanel8.visible = true;
}

// "Peruuta"
void TForm1::XiButton8Click() {
  // run_version_check reads the flag after its request and then returns without any message.
  app().stop_flag = true;
  XiPanel8.visible = false;
}

void TForm1::tarkistaversioClick() { run_version_check(false); }

void TForm1::version_check_at_signin() {
  App& a = app();
  // The day is stored before the check runs, so a failing or declined check is not repeated the
  // same day.
  update_check_day = std::to_string(day_of(a.program_clock.GetDT()));
  if (update_check_day == a.settings.main.paivita_day) return;
  // The settings file keeps the day of this run's check.
  a.settings.main.paivita_day = update_check_day;
  run_version_check(true);
}

void TForm1::run_version_check(bool automatic) {
  App& a = app();
  const std::string& maker = a.deployment().maker_base;
  // Automatic and manual checks ask different addresses; the random nocache query keeps caches
  // from serving an old answer.
  std::string address = maker + (automatic ? "Vorkaloversio.php" : "Vorkaloversio.dat") +
                        "?nocache=" + nocache(a.random());
  if (!automatic) show_busy("Tarkistetaan..");
  // Pumping draws the busy panel before the request blocks for up to 6000 ms.
  a.pump().run();
  a.stop_flag = false;
  const std::string answer = xmlhttpget(a, address, {"Content-Type"}, {"text/xml"}, 6000);
  XiPanel8.visible = false;
  if (a.stop_flag) return;
  const VersionAnswer v = read_version_answer(answer);
  if (!v.ok) {
    const char* failed = "Uuden version tarkistus ep\xe4onnistui!";
    // Automatic checks only log their failures; a manual one tells the user.
    if (automatic)
      a.virhelogi(failed);
    else
      a.dialogs().show_message(failed);
    return;
  }
  if (!is_newer_version(v.version, version)) {
    if (!automatic) a.dialogs().show_message("K\xe4yt\xf6ss\xe4 on viimeisin versio!");
    return;
  }
  if (a.dialogs().message("Uusi versio " + v.version + " on saatavilla." + "\r\n\r\n" +
                              "P\xe4ivitet\xe4\xe4nk\xf6?",
                          DialogButtons::OkCancel) != DialogResult::Ok)
    return;
  std::string base = v.base;
  // An update base from the answer is used only when acceptable_update_base accepts it against the
  // maker address; otherwise it is logged and the maker address is used.
  if (!base.empty() && !acceptable_update_base(base, maker)) {
    a.virhelogi("P\xe4ivitysosoite hyl\xe4ttiin: " + base);
    base.clear();
  }
  if (base.empty()) base = maker;
  show_busy("P\xe4ivitet\xe4\xe4n..");
  // On success the window closes with restart_after_update set, which also makes kirjaudu return
  // at once.
  if (download_update(base, v.version)) {
    restart_after_update = true;
    XiPanel8.visible = false;
    Close();
    return;
  }
  XiPanel8.visible = false;
}

// Steps in order: a writable program file, the streamed download, a minimum size, a signature of
// at most 1024 bytes that must verify against update_key and the offered version, a trial start,
// and the swap; each failed check after the download deletes the new file.
bool TForm1::download_update(const std::string& base, const std::string& offered) {
  App& a = app();
  a.stop_flag = false;
  const std::string exe = a.executable();
  if (!executable_replaceable(exe)) {
    a.virhelogi(update_failed + std::string("Ohjelmakansioon ei voi kirjoittaa: ") +
                folder_of(exe));
    a.dialogs().show_message(
        std::string(update_failed) + "\r\n\r\n" +
        "Vorkalo on asennettu kansioon, johon sill\xe4 ei ole kirjoitusoikeutta "
        "(esimerkiksi paketinhallinnan kautta). P\xe4ivit\xe4 se paketinhallinnalla, "
        "esimerkiksi komennolla sudo apt upgrade, tai lataa uusi versio osoitteesta " +
        a.deployment().maker_base);
    return false;
  }
  const std::string query = "?nocache=" + nocache(a.random());
  // The new program is written beside the old as exe.new, so the old stays untouched until the
  // swap.
  const std::string fresh = exe + ".new";
  DownloadOptions o;
  o.stream = true;
  o.max_bytes = std::size_t(1) << 30;
  // 24 * 3600 * 1000 is 86400000 ms, a day, which still fits in int.
  o.timeout_ms = 24 * 3600 * 1000;  // a slow line may take long; "Peruuta" ends it
  o.https_redirects_only = lower_cp1252(base).rfind("https://", 0) == 0;
  o.progress = [this](std::size_t received) {
    Label2.caption = "P\xe4ivitet\xe4\xe4n.. " + std::to_string(received / 1024) + " kt";
  };
  DownloadInfo d;
  std::string error;
  const bool got = download_to_file(a, base + update_artifact + query, fresh, o, error, &d);
  // A stopped download returns quietly, with no log or message.
  if (d.stopped) return false;
  if (!got || d.bytes < update_min_size) {
    delete_file(fresh);
    // A non-200 status and a short file are logged apart: a 200 answer under update_min_size bytes
    // counts as cut off.
    if (d.status != 200)
      a.virhelogi(update_failed + std::string("Tiedoston lataaminen ei onnistunut. koodi:") +
                  std::to_string(d.status));
    else
      a.virhelogi(update_failed + std::string("Tiedoston lataaminen keskeytyi. Koko:") +
                  std::to_string(d.bytes));
    a.dialogs().show_message(std::string(update_failed) + "\r\n\r\n" + manual_hint(a));
    return false;
  }
  // Only signed code replaces the program.
  const std::string signature_file = fresh + update_signature_suffix;
  DownloadOptions so;
  so.max_bytes = 1024;
  so.timeout_ms = 30000;
  so.https_redirects_only = o.https_redirects_only;
  DownloadInfo sd;
  const bool got_signature = download_to_file(
      a, base + update_artifact + update_signature_suffix + query, signature_file, so, error, &sd);
  std::string signature, content;
  const bool verified = got_signature && read_file(signature_file, signature) &&
                        read_file(fresh, content) &&
                        verify_update_signature(offered, content, signature, update_key);
  // The signature file is deleted whatever the outcome.
  delete_file(signature_file);
  if (sd.stopped) {
    delete_file(fresh);
    return false;
  }
  if (!verified) {
    delete_file(fresh);
    a.virhelogi(update_failed + std::string("Allekirjoitus puuttuu tai ei t\xe4sm\xe4\xe4."));
    a.dialogs().show_message(std::string(update_failed) + "\r\n\r\n" +
                             "Ladatun tiedoston allekirjoitus ei kelpaa." + "\r\n\r\n" +
                             manual_hint(a));
    return false;
  }
  // A verified program that cannot start here (a library it needs is missing) would leave
  // the user without one: it must answer its version before it takes the old one's place.
  ::chmod(path_to_os(fresh).c_str(), 0700);
  // The new file gets 15000 ms to answer with the offered version.
  if (!program_reports_version(fresh, offered, 15000)) {
    delete_file(fresh);
    a.virhelogi(update_failed + std::string("Uusi ohjelma ei k\xe4ynnisty tai ei kerro versiota ") +
                offered + ".");
    a.dialogs().show_message(std::string(update_failed) + "\r\n\r\n" +
                             "Uusi versio ei k\xe4ynnisty t\xe4ll\xe4 koneella." + "\r\n\r\n" +
                             manual_hint(a));
    return false;
  }
  const SwapResult r = swap_in_update(exe, fresh);
  if (r == SwapResult::Ok) return true;
  // Results other than Ok are logged by kind, then the user gets the folder-rights hint.
  if (r == SwapResult::OldNotKept)
    a.virhelogi(update_failed + exe + "->" + change_file_ext(exe, ".old"));
  else
    a.virhelogi(update_failed + std::string("Tiedostoa ei voitu luoda."));
  a.dialogs().show_message(
      std::string(update_failed) + "\r\n\r\n" +
      "Vaatiiko kansion k\xe4ytt\xf6 yll\xe4pit\xe4j\xe4n oikeudet?\r\n\r\n"
      "Ohje: Asenna Vorkalo kansioon, johon sinulla on kirjoitusoikeus, esim. ~/Vorkalo/" +
      "\r\n\r\n" + manual_hint(a));
  return false;
}

// The pending file holds the running version; the new program's start counts as confirmed once
// that file is gone, polled every 100 ms up to update_start_limit_ms.
void TForm1::restart_updated_program() {
  App& a = app();
  const std::string exe = a.executable();
  const std::string pending = update_pending_file(exe);
  write_file_atomic(pending, version);
  // The window goes now; the wait below is the new program's start.
  visible = false;
  a.pump().run();
  bool confirmed = false;
  if (a.shell().start_program(exe)) {
    Clock& clock = a.clock();
    const std::uint32_t start = clock.tick_count();
    // Unsigned tick subtraction keeps the elapsed time right across a wrap of the counter.
    while (!(confirmed = !file_exists(pending)) &&
           clock.tick_count() - start < static_cast<std::uint32_t>(update_start_limit_ms))
      clock.sleep_ms(100);
  }
  if (confirmed) return;
  delete_file(pending);
  // When the new program never confirms, the pending file is removed and the previous program
  // restored; if that works, it is started again.
  if (!restore_previous_program(exe)) {
    a.virhelogi(update_failed + std::string("Uusi ohjelma ei k\xe4ynnistynyt eik\xe4 ") +
                change_file_ext(exe, ".old") + " palautunut.");
    a.save_errorlog();
    return;
  }
  a.virhelogi(update_failed +
              std::string("Uusi ohjelma ei k\xe4ynnistynyt; edellinen palautettiin."));
  a.save_errorlog();
  a.dialogs().show_message(std::string(update_failed) + "\r\n\r\n" +
                           "Uusi versio ei k\xe4ynnistynyt, joten edellinen versio palautettiin." +
                           "\r\n\r\n" + manual_hint(a));
  a.shell().start_program(exe);
}

void TForm1::LuopikakuvakeClick() {
  App& a = app();
  const std::string exe = a.executable();
  // An installed program has its icon in the icon theme; otherwise the icon goes into the
  // data folder beside the user's files.
  std::string icon = "vorkalo";
  // A program outside the system folders uses the PNG in the data folder, written from the
  // embedded copy when missing; if writing fails, the theme name vorkalo is kept.
  if (!is_system_program_folder(folder_of(exe))) {
    const std::string file = a.data_folder + "vorkalo.png";
    if (file_exists(file) || write_file_atomic(file, embedded_file("vorkalo.png"))) icon = file;
  }
  if (write_desktop_shortcut(xdg_desktop_folder(), exe, icon))
    a.dialogs().show_message("Pikakuvake luotu!");
  else
    a.dialogs().show_message("Pikakuvakkeen luominen ei onnistunut!");
}
