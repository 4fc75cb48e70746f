// "Ilmoita valitut kohteet" of the closed listings window: the marked closed listings
// published again as new listings, with this window's timing controls.
#include <map>

#include "app/app.h"
#include "editor/item_document.h"
#include "editor/tform2.h"
#include "html/tform11.h"
#include "listings/tform5.h"
#include "pictures/marketplace_pictures.h"
#include "queue/publish_run.h"
#include "queue/start_time.h"
#include "queue/tform1.h"
#include "queue/timing_controls.h"
#include "util/files.h"
#include "util/helpers.h"

namespace {
const char* const nothing_marked = "Yht\xe4\xe4n kohdetta ei ole valittu..";

bool marked_listing(const Grid& sg, int r) {
  return sg.cell(col::Valitse, r) == "x" && !sg.cell(col::Kohde, r).empty();
}

std::string pictures_folder(const App& a) { return a.data_folder + "ilmoitustenkuvat"; }

bool resolves(const App& a, const std::string& name) {
  return !palautakuvatiedosto(pictures_folder(a), name, a.data_folder).empty();
}

bool all_digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}
}  // namespace

std::string TForm5::confirmation_text(int n) const {
  const int mode = ilmoitustapa.item_index;
  std::string text = std::to_string(n);
  if (mode == 0)
    text += std::string(" kohdetta ilmoitetaan uudelleen.") + "\r\r" +
            "Aukioloaika sama kuin aikaisemmin." + "\r\r" + "(Minimi on " + "0.1" + " vuorokautta)";
  if (mode == 1)
    text += std::string(" kohdetta ilmoitetaan.") + "\r\r" + "Aukioloaika " + baika.text +
            " vuorokautta." + "\r\r" + "Sulkeutumisv\xe4li\xe4 " + e3.text + " sekuntia";
  if (mode == 2)
    text += std::string(" kohdetta ilmoitetaan uudelleen.") + "\r\r" +
            "Sulkeutuvat valittuna ajankohtana." + "\r\r" + "Sulkeutumisv\xe4li\xe4 " + e3.text +
            " sekuntia";
  if (start_time_set)
    text += "\r\rAlkamisaika: " +
            format_datetime("dd/mm hh:nn", start_moment(app().program_clock, timing()));
  return text;
}

void TForm5::xb4Click() {
  if (busy) return;
  App& a = app();
  Dialogs& d = a.dialogs();
  a.stop_flag = false;
  // 1.-2. the start time and the chosen end
  if (start_time_set && !tarkista_alkamisaika2()) return;
  const int mode = ilmoitustapa.item_index;
  if (mode == 2 && !baika.enabled) {
    if (desimaaliluvuksi(baika.text) < a.form1().min_open_days_relist)
      d.show_message("Minimi aukiolo on 0.1 vuorokautta..");
    else
      d.show_message("Aukioloaika on liian pitk\xe4!");
    return;
  }
  // 3. Only rows that are closed listings (a number in column 1) are relisted.
  tarkista_taulukon_arvot(sg, a.form1().edit_memory);
  int n = 0;
  for (int r = 1; r < sg.row_count(); ++r)
    if (marked_listing(sg, r)) ++n;
  if (n == 0) {
    d.show_message(nothing_marked);
    return;
  }
  // 4.-6.
  if (tuvoraplus_checked(a) && tarkista_pitka_aukiolo2()) return;
  if (const std::string message = tarkista_arvot(a, sg); !message.empty()) {
    d.show_message(message);
    return;
  }
  if (!varmista_tiedot()) return;
  // 7. rows whose pictures are only on the marketplace
  for (int r = 1; r < sg.row_count(); ++r) {
    if (!marked_listing(sg, r) || sg.cell(col::Title, r).empty()) continue;
    if (resolves(a, split_slots(sg.cell(col::Image, r))[0])) continue;
    if (split_slots(sg.cell(col::Imageurl, r))[0].find("http") == std::string::npos) continue;
    const DialogResult answer = d.message(pictures_by_address_question, DialogButtons::YesNoCancel);
    if (answer == DialogResult::Yes) {
      hae_puuttuvat_kuvat();
      return;
    }
    if (answer == DialogResult::Cancel) return;
    break;
  }
  // 8.-9.
  if ((mode == 1 || mode == 2) &&
      !a.form1().tsekkaaaukiolo(baika.text, n, kokonaisluvuksi(e3.text))) {
    d.show_message("Aukiolo + n * sulkeutumisv\xe4li on liian pitk\xe4!");
    return;
  }
  if (d.message(confirmation_text(n), DialogButtons::OkCancel) != DialogResult::Ok) return;

  // The run. The bulk editor does not change these rows under it.
  a.form11().Hide();
  begin_busy({}, n);
  const std::uint32_t started = a.clock().tick_count();
  PublishRun run(a, sg);
  run.schedule = schedule_of(timing());
  run.seller = seller_services(a, vku.checked);
  run.category_text = a.form2().osastolista.text();
  run.api_base = a.deployment().api_base;
  run.marked = n;
  run.log_name = "Uudelleenilmoittaminen";
  run.clamp_days = [this](const std::string& days) { return rajaa_aukiolo(days); };
  run.by_listing_number = true;
  run.mark_created = true;
  run.row_changed = [this] {
    results_unsaved = true;
    save_relist_journal();
  };
  run.progress = [this](int position, const std::string& title) {
    ProgressBar1.position = position;
    if (!title.empty()) progress.caption = title;
  };
  run.run_rows();
  save_relist_journal();
  end_busy();
  a.pump().run();  // the panel is gone before the summary waits for OK
  naytatulokset(a, run.ok, run.errors, a.clock().tick_count() - started, run.note());
}

bool TForm5::varmista_tiedot() {
  App& a = app();
  bool asked = false;
  for (int r = 1; r < sg.row_count(); ++r) {
    if (!marked_listing(sg, r)) continue;
    if (!sg.cell(col::Kuvaus, r).empty() && sg.cell(col::Tila, r) != "Lukuvirhe") continue;
    if (!asked) {
      asked = true;
      if (a.dialogs().message("Kaikissa valituissa ei ole tarvittavia tietoja!\r\rHaetaanko ne?",
                              DialogButtons::YesNoCancel) != DialogResult::Yes)
        return false;
    }
    const std::string id = sg.cell(col::Kohde, r);
    // A relisting that failed half way keeps what the next run probes.
    const std::string state = sg.cell(col::Tila, r), new_id = sg.cell(col::UusiId, r);
    busy = true;
    const bool read = luekohde(id, r);
    busy = false;
    const int at = row_of(id);
    if (at < 1) return false;
    if (!read) {
      sg.set_cell(col::Tila, at, "Lukuvirhe");
      return false;
    }
    if (state == "Virhe!" && !new_id.empty()) {
      sg.set_cell(col::Tila, at, state);
      sg.set_cell(col::UusiId, at, new_id);
    }
  }
  return true;
}

void TForm5::hae_puuttuvat_kuvat() {
  App& a = app();
  int maximum = 0;
  for (int r = 1; r < sg.row_count(); ++r)
    if (marked_listing(sg, r)) ++maximum;
  begin_busy({}, maximum);
  int position = 0, fetched = 0, failed = 0;
  for (int r = 1; r < sg.row_count() && !a.stop_flag; ++r) {
    if (!marked_listing(sg, r)) continue;
    ++position;
    const std::string id = sg.cell(col::Kohde, r);
    PictureLists p;
    p.split_image(sg.cell(col::Image, r));
    p.split_url(sg.cell(col::Imageurl, r));
    bool changed = false;
    for (int i = 1; i <= 5; ++i) {
      std::string& name = p.image[static_cast<std::size_t>(i - 1)];
      const std::string& url = p.url[static_cast<std::size_t>(i - 1)];
      if (resolves(a, name) || url.find("http") == std::string::npos) continue;
      if (sg.cell(col::Title, r).empty()) continue;
      ProgressBar1.position = position;
      progress.caption =
          "Haetaan kuvia " + std::to_string(position) + "/" + std::to_string(maximum);
      a.pump().run();
      if (a.stop_flag) break;
      // The file name comes from the listing number alone: a list file's text is no path.
      std::string file;
      if (!all_digits(id) ||
          !item_picture_address_allowed(url, a.deployment().tuvorakuva_base,
                                        a.deployment().api_base) ||
          !fetch_listing_picture(a, id, url, file) || file.empty()) {
        ++failed;
        continue;
      }
      name = file_name_of(file);
      changed = true;
      ++fetched;
    }
    const int at = row_of(id);
    if (changed && at > 0) sg.set_cell(col::Image, at, p.merge_image());
  }
  end_busy();
  a.dialogs().show_message("Haettiin " + std::to_string(fetched) + " kuvaa." + "\r\n\r\n" +
                           "Kuvat, joita ei voitu hakea: " + std::to_string(failed) + "kpl" +
                           "\r\n\r\n" + "Voit yritt\xe4\xe4 kohteiden ilmoittamista uudelleen.");
}

namespace {
// old number -> new number; lines that are not two numbers are skipped.
std::map<std::string, std::string> read_relist_journal(const std::string& file) {
  std::map<std::string, std::string> entries;
  std::string text;
  if (!file_exists(file) || !read_file(file, text)) return entries;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t semi = line.find(';');
    if (semi == std::string::npos) continue;
    const std::string old_id = line.substr(0, semi), new_id = line.substr(semi + 1);
    if (all_digits(old_id) && all_digits(new_id)) entries[old_id] = new_id;
  }
  return entries;
}
}  // namespace

std::string TForm5::relist_journal_file() const {
  return app().data_folder + "uudelleenilmoitus.kesken";
}

void TForm5::save_relist_journal() {
  const std::string file = relist_journal_file();
  std::map<std::string, std::string> entries = read_relist_journal(file);
  // The grid decides for its own rows; entries of rows not fetched this time stay.
  for (int r = 1; r < sg.row_count(); ++r) entries.erase(sg.cell(col::Kohde, r));
  for (int r = 1; r < sg.row_count(); ++r) {
    const std::string old_id = sg.cell(col::Kohde, r), new_id = sg.cell(col::UusiId, r);
    if (sg.cell(col::Tila, r) == "Virhe!" && all_digits(old_id) && all_digits(new_id))
      entries[old_id] = new_id;
  }
  std::string text;
  for (const auto& [old_id, new_id] : entries) text += old_id + ";" + new_id + "\r\n";
  if (text == relist_journal_text && file_exists(file) == !text.empty()) return;
  relist_journal_text = text;
  if (text.empty()) {
    if (file_exists(file)) delete_file(file);
    return;
  }
  if (!write_file_atomic(file, text))
    app().virhelogi("Uudelleenilmoituksen tilaa ei voitu tallentaa: " + file);
}

void TForm5::restore_from_relist_journal(int row) {
  if (!sg.cell(col::UusiId, row).empty()) return;
  const auto entries = read_relist_journal(relist_journal_file());
  const auto found = entries.find(sg.cell(col::Kohde, row));
  if (found == entries.end()) return;
  sg.set_cell(col::Tila, row, "Virhe!");
  sg.set_cell(col::UusiId, row, found->second);
}
