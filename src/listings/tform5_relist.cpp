// "Ilmoita valitut kohteet" of the closed listings window: the marked closed listings
// published again as new listings, with this window's timing controls.
#include <cmath>

#include "app/app.h"
#include "bulk/tform11.h"
#include "editor/item_document.h"
#include "editor/tform2.h"
#include "listing/run_journal.h"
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

// A row counts as marked when its Valitse cell is exactly "x" and its Kohde cell is not empty.
// Every count and loop in this file uses this test.
bool marked_listing(const Grid& sg, int r) {
  return sg.cell(col::Valitse, r) == "x" && !sg.cell(col::Kohde, r).empty();
}

std::string pictures_folder(const App& a) { return a.data_folder + "ilmoitustenkuvat"; }

// True when palautakuvatiedosto returns a non-empty result for the name in the pictures folder.
bool resolves(const App& a, const std::string& name) {
  return !palautakuvatiedosto(pictures_folder(a), name, a.data_folder).empty();
}

// Empty text is not all digits, so an empty listing number fails the check in hae_puuttuvat_kuvat.
bool all_digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}
}  // namespace

// Builds the confirmation for n listings from the mode index. Modes 0, 1 and 2 each append their
// own lines, separated by "\r\r", and any other index leaves just the number. The start time line
// is added whenever start_time_set holds, in any mode.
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

// The checks run in a fixed order, and each one can end the click, usually with a message. The
// order is: start time, mode 2 limits, marked count, long duration, grid values, missing data,
// marketplace-only pictures, total duration, then the confirmation. Only after all of them does
// the run start. stop_flag is cleared first so a stop from an earlier run cannot end this one.
void TForm5::xb4Click() {
  if (busy) return;
  App& a = app();
  Dialogs& d = a.dialogs();
  a.stop_flag = false;
  // 1.-2. the start time and the chosen end
  if (start_time_set && !tarkista_alkamisaika2()) return;
  const int mode = ilmoitustapa.item_index;
  // In mode 2 a disabled baika ends the click. The message chosen depends on whether baika's value
  // is below the relist minimum.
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
  // Between begin_busy and end_busy the window is busy, so handlers here that test busy return at
  // once.
  begin_busy({}, n);
  const std::uint32_t started = a.clock().tick_count();
  PublishRun run(a, sg);
  run.schedule = schedule_of(timing());
  // today is the whole-day part of the program clock, rounded down.
  run.schedule.today = static_cast<int>(std::floor(a.program_clock.GetDT()));
  run.seller = seller_services(a, vku.checked);
  run.category_text = a.form2().osastolista.text();
  run.api_base = a.deployment().api_base;
  run.marked = n;
  run.log_name = "Uudelleenilmoittaminen";
  // Each row's days pass through rajaa_aukiolo called with the days text alone.
  run.clamp_days = [this](const std::string& days) { return rajaa_aukiolo(days); };
  run.by_listing_number = true;
  RunJournal journal(a.data_folder, &a.clock());
  run.journal = &journal;
  run.list_file = closed_list_file_name;
  run.row_changed = [this] { results_unsaved = true; };
  run.progress = [this](int position, const std::string& title) {
    ProgressBar1.position = position;
    if (!title.empty()) progress.caption = title;
  };
  // The grid follows the run: the row in flight is the current one, and so in sight.
  run.row_started = [this](int row) {
    relisting_row = row;
    sg.current_row = row;
  };
  // run_rows drives the callbacks set above. relisting_row is reset afterwards so no row is left
  // as in flight.
  run.run_rows();
  relisting_row = 0;
  // The entries of this run leave the journal when the list is saved or let go.
  if (!journal.run().empty()) unsettled_runs.push_back(journal.run());
  unsettled_runs.insert(unsettled_runs.end(), run.adopted_runs.begin(), run.adopted_runs.end());
  end_busy();
  a.pump().run();  // the panel is gone before the summary waits for OK
  // A refusal is shown instead of the summary.
  if (!run.refusal.empty()) {
    d.show_message(run.refusal);
    return;
  }
  // Elapsed time is the tick difference since just before the run was built.
  naytatulokset(a, run.ok, run.errors, a.clock().tick_count() - started, run.note());
}

// Handles each marked row that lacks a description or is marked "Lukuvirhe". It asks once whether
// to fetch the data, then rereads each such listing with luekohde. It returns false on any answer
// but Yes, on a row that vanished, or on a failed read, which leaves "Lukuvirhe" in Tila. busy is
// set only around each read.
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
    // The row is looked up again by id after the read, and every later write uses that row.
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

// For every marked row with a title, fetches the slots whose picture is not in the folder and
// whose address contains "http". At the end it shows the counts of fetched and failed pictures.
// The progress maximum is the marked count, and position advances once per marked row.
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
      // Events are pumped before each fetch so Stop can take effect. A stop ends this row's slot
      // loop, and the outer loop's condition then ends the whole pass.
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
    // The Image cell is written back, found by id, only when at least one slot changed.
    const int at = row_of(id);
    if (changed && at > 0) sg.set_cell(col::Image, at, p.merge_image());
  }
  end_busy();
  a.dialogs().show_message("Haettiin " + std::to_string(fetched) + " kuvaa." + "\r\n\r\n" +
                           "Kuvat, joita ei voitu hakea: " + std::to_string(failed) + "kpl" +
                           "\r\n\r\n" + "Voit yritt\xe4\xe4 kohteiden ilmoittamista uudelleen.");
}

// Restores rows from the journal for the closed list file and keeps the restored runs unsettled.
// It shows the restore text when there is one and returns the result's changed value.
int TForm5::restore_from_journal() {
  App& a = app();
  const RestoreResult r =
      RunJournal(a.data_folder, &a.clock()).restore(sg, {closed_list_file_name, true});
  unsettled_runs.insert(unsettled_runs.end(), r.runs.begin(), r.runs.end());
  if (const std::string text = restored_rows_text(r); !text.empty()) a.dialogs().show_message(text);
  return r.changed;
}

// Ends every unsettled run in the journal and then forgets them all. With none, no journal is
// opened.
void TForm5::settle_runs() {
  App& a = app();
  if (!unsettled_runs.empty()) RunJournal(a.data_folder, &a.clock()).end_runs(unsettled_runs);
  unsettled_runs.clear();
}
