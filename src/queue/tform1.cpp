#include "queue/tform1.h"

#include <algorithm>

#include "app/app.h"
#include "app/data_folder.h"
#include "app/settings_file.h"
#include "app/tform7.h"
#include "bulk/tform11.h"
#include "editor/tform2.h"
#include "editor/tform3.h"
#include "html/tform6.h"
#include "listing/list_files.h"
#include "listing/run_journal.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "pictures/tform4.h"
#include "sales/tform10.h"
#include "sales/tform8.h"
#include "util/datetime.h"
#include "util/files.h"

TForm1::TForm1(App& app) : Form(app) {
  caption = "Vorkalo";
  visible = true;
  create();
  app.note_created("TForm1");
}

// The program's real start-up: run state, data folder, clock, folders, settings, grid.
void TForm1::create() {
  App& a = app();
  // 1. run state
  a.stop_flag = false;
  restart_after_update = false;
  list_modified = false;
  min_open_days = 0.1;
  min_open_days_relist = 0.1;
  // 2.
  useragent = std::string("Mozilla/4.0 (compatible; Win32; Vorkalo") + version + ")";
  // 3. data folder beside the executable, or where the deployment puts it
  FolderEnvironment env = FolderEnvironment::from_system();
  a.temp_folder = env.temp + "/";
  const std::string& forced = a.deployment().data_dir;
  if (!forced.empty()) {
    a.data_folder = forced.back() == '/' ? forced : forced + "/";
    create_folders(a.data_folder.substr(0, a.data_folder.size() - 1), true);
  } else {
    a.data_folder = executable_folder(a.executable());
    // 4. the desktop test; a package install keeps its data in the user's own folders
    if (is_below_desktop(a.data_folder, env.desktop) || is_system_program_folder(a.data_folder))
      use_appdata_folder();
  }
  // 7. clock and caption
  a.program_clock.SetDT(a.clock().now());
  clock_note = " (J\xe4rjestelm\xe4n aikaa)";
  caption_prefix = std::string("Vorkalo ") + version + "    T\xe4n\xe4\xe4n on : ";
  init_panels();
  init_day_lists();
  init_menus();
  init_popup();
  update_caption();
  // 8.
  remembered_day = day_of(a.program_clock.GetDT());
  // 9.
  for (const char* name : {"ilmoituspohjat", "kohdelistat", "ilmoitustenkuvat", "cache"})
    ensure_folder(name);
  // 5. The log goes where the data went: a folder that could not be written has just been
  // left, and a log fixed there would never be saved.
  a.errorlog_file = a.data_folder + "errorlog.txt";
  // 10.
  // A settings file another user put there is not read: it could send the uploads away.
  if (file_exists(a.data_folder + "Vorkalo.dat") && owned_by_user(a.data_folder + "Vorkalo.dat")) {
    lue_asetukset(a, a.data_folder + "Vorkalo.dat");
    // The account goes into this window at once; the other windows copy theirs later.
    userid.text = a.settings.main.userid;
    savepw.checked = a.settings.main.savepw;
    password.text = a.settings.main.password;
  }
  // 11.
  setup_listing_grid(sg);
  // 12.
  a.random().seed(a.clock().tick_count());
  Timer1.interval_ms = 1000;
  Timer1.enabled = false;  // started by the settings window
}

void TForm1::use_appdata_folder() {
  app().data_folder = appdata_data_folder(FolderEnvironment::from_system());
}

void TForm1::ensure_folder(const std::string& name) {
  App& a = app();
  if (folder_exists(a.data_folder + name)) return;
  if (create_folder(a.data_folder + name)) return;
  // The data folder cannot be written: move it; folders made so far stay where they are.
  use_appdata_folder();
  if (!folder_exists(a.data_folder + name)) create_folder(a.data_folder + name);
}

void TForm1::init_panels() {
  XiButton1 = make_button("Luo uusi kohde");
  XiButton2 = make_button("Muokkaa kohdetta");
  jarjestys_label.caption = "Listan j\xe4rjestys";
  jarjestys.items = {"Ei mit\xe4\xe4n",
                     "Osasto A > Z",
                     "Osasto Z > A",
                     "Kohteen nimi A > Z",
                     "Kohteen nimi Z > A",
                     "L\xe4ht\xf6hinta <",
                     "L\xe4ht\xf6hinta >",
                     "Ostahetihinta <",
                     "Ostahetihinta >",
                     "Kpl <",
                     "Kpl >"};
  jarjestys.item_index = 0;
  ilmoitustapa.caption = "Aukioloaika";
  ilmoitustapa.items = {"Valittu aukiolo", "Kiinte\xe4 aukiolo", "Aseta aukiolo"};
  ilmoitustapa.item_index = 0;
  Cb.enabled = false;
  e1.max_length = e2.max_length = 2;
  e1.enabled = e2.enabled = false;
  e3.text = "30";
  e3.max_length = 3;
  e3.enabled = false;
  baika.max_length = 6;
  baika.read_only = true;
  baika.enabled = false;
  alkamisaikalinkki.caption = "Aseta alkamisaika";
  alkamisaika.caption = "Alkamisajan asettaminen";
  alkamisaika.visible = false;
  e4.max_length = e5.max_length = 2;
  e5.text = "00";
  XiButton3 = make_button("Aseta");
  XiButton5 = make_button("Peruuta");
  vku.caption = "Tuvoran uusinta 5x";
  {
    CalendarFields now = decode_datetime(app().program_clock.GetDT());
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    e1.text = two(now.hour);
    e2.text = two(now.minute);
    e4.text = two(now.hour);
  }

  avaalista = make_button("Avaa lista");
  tallennalista = make_button("Tallenna lista");
  tyhjennalista = make_button("Tyhjenn\xe4 lista");
  userid_label.caption = "Tunnus:";
  password_label.caption = "Salasana:";
  Log_in = make_button("Kirjaudu sis\xe4\xe4n");
  Log_out = make_button("Kirjaudu ulos");
  Log_out.visible = false;
  savepw.caption = "Tallenna salasana";
  kirjautuminen.visible = false;
  ilmoitakohteet = make_button("Ilmoita valitut kohteet", false);
  XiButton6 = make_button("Muokkaa valittuja kohteita");
  uusiminen = make_button("Sulkeutuneet kohteet", false);
  Avoimetkohteet = make_button("Avoimet kohteet", false);
  Myydytkohteet = make_button("Myydyt / ostetut kohteet", false);
  palautteet = make_button("Palautteidenhallinta", false);

  XiPanel8.visible = false;
  XiButton8 = make_button("Peruuta");
}

void TForm1::init_menus() {
  Tiedosto1 = make_item("Tiedosto");
  Avaalista1 = make_item("Avaa lista");
  allennalista1 = make_item("Tallenna lista");
  Lopeta1 = make_item("Lopeta");
  Toiminnot1 = make_item("Toiminnot");
  Tyhjennalista1 = make_item("Tyhjenn\xe4 lista");
  Kopioitamakohde1 = make_item("Kopioi t\xe4m\xe4 kohde");
  Kopioivalitut1 = make_item("Kopioi valitut kohteet");
  Liita1 = make_item("Liit\xe4..");
  Poistatamakohde1 = make_item("Poista t\xe4m\xe4 kohde");
  Poistavalitut1 = make_item("Poista valitut kohteet");
  Etsihakusanalla1 = make_item("Etsi hakusanalla");
  Etsiseuraava1 = make_item("Etsi seuraava..");
  Asetukset1 = make_item("Asetukset");
  Yleisetasetukset1 = make_item("Yleiset asetukset");
  Kayttaja1 = make_item("K\xe4ytt\xe4j\xe4");
  Kavijalaskuri1 = make_item("K\xe4vij\xe4laskurin asetukset");
  Lisakuvat1 = make_item("Lis\xe4kuvat");
  Logo1 = make_item("Logo");
  Ohje1 = make_item("Ohje");
  tiedot = make_item("Ohjeita ja muita tietoja..");
  muutokset = make_item("Viimeisimm\xe4t muutokset");
  palaute = make_item("Palautetta");
  tarkistaversio = make_item("Tarkista l\xf6ytyyk\xf6 uudempi versio");
  Luopikakuvake = make_item("Luo pikakuvake ty\xf6p\xf6yd\xe4lle");
  Versio1 = make_item("K\xe4yt\xf6ss\xe4 oleva versio");
  naytalogi = make_item("N\xe4yt\xe4 virhelogi");
  Tyokalut1 = make_item("Ty\xf6kalut");
  tuplat = make_item("Etsi tuplakohteita");
  poistakuvia = make_item("Poista k\xe4ytt\xe4m\xe4tt\xf6mi\xe4 kuvia");
  editori = make_item("Lataa kuvauksenmuokkaus editori");
  Linkkeja1 = make_item("Linkkej\xe4");
  Postinhinnat = make_item("Postin hinnat");
  Postinseuranta = make_item("L\xe4hetysseuranta");
  Matkahuolto = make_item("Matkahuolto paketit");
}

void TForm1::update_caption() {
  caption =
      caption_prefix + format_datetime("dddd d.m. tt", app().program_clock.GetDT()) + clock_note;
}

CellStyle TForm1::sgDrawCell(int c, int r) const {
  CellStyle s;
  const bool has_title = !sg.cell(col::Title, r).empty();
  if (r == 0)
    s.background = rgb(0xA2, 0xB3, 0xCB);
  else if (c == sg.current_col && r == sg.current_row && has_title)
    s.background = rgb(0xA6, 0xCA, 0xF0);
  else
    s.background = r % 2 ? rgb(0xEC, 0xF4, 0xFF) : rgb(0xFE, 0xFE, 0xFE);
  const std::string& text = sg.cell(c, r);
  if (r > 0 && c == col::Valitse) {
    s.font_color = clGreen;
    s.bold = true;
  }
  // Only while its state is the interim one: a row the run has finished shows its result.
  const bool in_flight = r > 0 && c == col::Tila && run_active && r == publishing_row &&
                         (text.empty() || text == "Virhe!");
  if (in_flight) {
    s.font_color = rgb(0x00, 0x50, 0xC0);
    s.bold = true;
  } else if (r > 0 && c == col::Tila) {
    if (text == "OK" || text.rfind("AU", 0) == 0)
      s.font_color = clGreen;
    else if (text == "Virhe!" || text == "Osasto virhe!" || text == "Kuva virhe!" ||
             text == "Lukuvirhe")
      s.font_color = clRed;
  }
  if (c == col::Nro)
    s.text = r == 0 ? text : (has_title ? std::to_string(r) : std::string());
  else if (c == col::Image)
    s.text = r == 0 ? std::string("Kuvia")
                    : (text.size() > 1 ? std::to_string(picture_count(text)) : std::string());
  else if (c == col::Kunto && text == "0")
    s.text.clear();
  else if (in_flight)
    s.text = "Ilmoitetaan..";
  else
    s.text = text;
  return s;
}

void TForm1::Timer1Timer() {
  update_caption();
  start_time_tick();
  // The closed listings window's day lists and end time, once that window exists.
  const auto& made = app().creation_order();
  if (std::find(made.begin(), made.end(), "TForm5") != made.end()) app().form5().timer_tick();
}

void TForm1::naytalogiClick() {
  App& a = app();
  a.save_errorlog();
  if (file_exists(a.errorlog_file))
    a.show_errorlog_file();
  else
    a.dialogs().show_message("Virhelogi on tyhj\xe4!");
}

void TForm1::Lopeta1Click() { Close(); }

void TForm1::Versio1Click() {
  app().dialogs().show_message(std::string("Vorkalo\r\rVersio ") + version + "\r\r" +
                               "tuki@vorkalo.fi");
}

std::string TForm1::link_address(const MenuItem& m) const {
  const std::string& maker = app().deployment().maker_base;
  if (&m == &tiedot) return maker + "ohjeet.html";
  if (&m == &muutokset) return maker + "muutokset.html";
  if (&m == &palaute) return maker + "palaute.html";
  if (&m == &tuplat) return maker + "artikkelit/tuplakohteet.html";
  if (&m == &poistakuvia) return maker + "artikkelit/kuvien-poisto.html";
  if (&m == &editori) return maker + "artikkelit/kuvauseditori.html";
  if (&m == &Postinhinnat) return "https://www.posti.fi/fi/henkiloille/hinnat";
  if (&m == &Postinseuranta) return "https://www.posti.fi/fi/seuranta";
  if (&m == &Matkahuolto) return "https://www.matkahuolto.fi/henkiloasiakkaat/paketit";
  return {};
}

void TForm1::linkClick(const MenuItem& m) {
  std::string address = link_address(m);
  if (!address.empty()) app().avaalinkki(address);
}

void TForm1::asetuksetClick(int page) {
  enabled = false;
  app().form7().show_page(page);
}

// The windows that may hold the main window disabled while they are open.
static void bring_children_to_front(App& a) {
  Form* children[] = {&a.form2(), &a.form3(), &a.form4(), &a.form5(),  &a.form6(),
                      &a.form7(), &a.form8(), &a.form9(), &a.form10(), &a.form11()};
  for (Form* f : children)
    if (f->visible) f->BringToFront();
}

bool TForm1::FormCloseQuery() {
  // A child window's work comes first: the window manager's close box still reaches a
  // disabled main window, and closing here would drop whatever the child holds.
  if (!enabled) {
    bring_children_to_front(app());
    return false;
  }
  // A run in progress is stopped first; its summary shows before the window can close.
  if (run_active) {
    app().stop_flag = true;
    return false;
  }
  if (list_modified && !sg.cell(col::Title, 1).empty()) {
    DialogResult r = app().dialogs().message("Listaa ei ole tallennettu!\r\rHaluatko tallentaa?",
                                             DialogButtons::YesNoCancel);
    if (r == DialogResult::Cancel) return false;
    if (r == DialogResult::Yes) {
      // A save that did not happen keeps the program open so the queue is not lost.
      if (!tallenna_lista()) return false;
    }
    if (r == DialogResult::No) settle_runs();
  }
  list_modified = false;
  return true;
}

void TForm1::FormClose() {
  App& a = app();
  a.stop_flag = true;
  if (!restart_after_update) {
    std::string old = change_file_ext(a.executable(), ".old");
    if (file_exists(old)) delete_file(old);
  }
  if (!tallenna_asetukset(a, quiet_close_)) {
    if (quiet_close_)
      a.virhelogi("Asetusten tallentaminen ei onnistunut!");
    else
      a.dialogs().show_message("Asetusten tallentaminen ei onnistunut!");
  }
  Timer1.enabled = false;
  if (restart_after_update) restart_updated_program();
}

std::string TForm1::recovery_file() const {
  return app().data_folder + "kohdelistat/tallentamaton.vki";
}

void TForm1::session_end() {
  if (list_modified && onkolistassakohteita(sg)) SimplSaveToFile(sg, recovery_file());
  list_modified = false;
  quiet_close_ = true;
  FormClose();
  visible = false;
}

void TForm1::offer_recovery() {
  App& a = app();
  const std::string file = recovery_file();
  if (!file_exists(file) || !owned_by_user(file)) return;
  if (a.dialogs().message("Edellisell\xe4 kerralla ohjelma suljettiin, kun listaa ei ollut "
                          "tallennettu.\r\rHaluatko avata tallentamattoman listan?",
                          DialogButtons::YesNo) == DialogResult::Yes) {
    std::string error;
    if (SimplLoadFromFile(sg, file, error)) {
      prepare_opened_rows(sg, a.data_folder, false, [] { return std::string(); });
      list_file_name.clear();
      bring_pictures_into_folder();
      take_back_from_journal({});
      list_modified = true;  // still not saved anywhere the user chose
      // The file stays until the queue is saved: a second crash does not lose it.
      recovered_queue = true;
      return;
    }
    a.dialogs().show_message(error);
  }
  // Kept under a name of its own, so it can still be opened and is not offered again.
  const std::string kept = a.data_folder + "kohdelistat/tallentamaton " +
                           format_datetime("yyyy-mm-dd hh.nn.ss", a.program_clock.GetDT()) + ".vki";
  if (rename_file(file, kept)) a.dialogs().show_message("Lista on tallessa tiedostossa\r\r" + kept);
}
