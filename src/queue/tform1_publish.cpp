// TForm1: "Ilmoita valitut kohteet", every marked queue row onto the marketplace.
#include <cmath>

#include "app/app.h"
#include "editor/tform2.h"
#include "listing/run_journal.h"
#include "pictures/marketplace_pictures.h"
#include "queue/publish_run.h"
#include "queue/start_time.h"
#include "queue/tform1.h"
#include "queue/timing_controls.h"
#include "util/datetime.h"
#include "util/helpers.h"

namespace {
// The first marked row that has no picture file but an address of one on the marketplace.
bool pictures_only_by_address(const Grid& sg) {
  for (int r = 1; r < sg.row_count(); ++r) {
    if (sg.cell(col::Valitse, r) != "x") continue;
    if (!split_slots(sg.cell(col::Image, r))[0].empty()) continue;
    if (split_slots(sg.cell(col::Imageurl, r))[0].find("http") == std::string::npos) continue;
    if (sg.cell(col::Kohde, r).empty()) continue;
    return true;
  }
  return false;
}
}  // namespace

void TForm1::ilmoitakohteetClick() {
  App& a = app();
  Dialogs& d = a.dialogs();
  if (run_active) return;
  // 1.-3. start time and the closing moment
  a.stop_flag = false;
  if (start_time_set && !tarkista_alkamisaika()) return;
  const int mode = ilmoitustapa.item_index;
  if (mode == 2 && !baika.enabled) {
    if (desimaaliluvuksi(baika.text) < ::min_open_days)
      d.show_message("Minimiaukiolo on 0.1 vuorokautta..");
    else
      d.show_message("Aukioloaika on liian pitk\xe4!");
    return;
  }
  // 4. the marked rows
  const int n = tarkista_taulukon_arvot(sg, edit_memory);
  if (n == 0) {
    d.show_message("Yht\xe4\xe4n kohdetta ei ole valittu..");
    return;
  }
  // 5.-6.
  if (tuvoraplus_checked(a) && tarkista_pitka_aukiolo() == 1) return;
  if (const std::string message = tarkista_arvot(a, sg); !message.empty()) {
    d.show_message(message);
    return;
  }
  // 7. rows that know their pictures only by address
  if (pictures_only_by_address(sg)) {
    const DialogResult answer = d.message(pictures_by_address_question, DialogButtons::YesNoCancel);
    if (answer == DialogResult::Yes) {
      download_missing_pictures(a);
      return;
    }
    if (answer == DialogResult::Cancel) return;
  }
  // 8.
  if ((mode == 1 || mode == 2) && !tsekkaaaukiolo(baika.text, n, kokonaisluvuksi(e3.text))) {
    d.show_message("Aukiolo + n * sulkeutumisv\xe4li on liian pitk\xe4!");
    return;
  }
  // 9. confirmation
  Schedule schedule = schedule_of(timing());
  schedule.today = static_cast<int>(std::floor(a.program_clock.GetDT()));
  std::string text = std::to_string(n) + " kohdetta ilmoitetaan." + "\r\r";
  if (mode == 0) text += "Kohteiden aukioloaika lomakkeella valittu.";
  if (mode == 1)
    text += "Aukioloaika " + baika.text + " vuorokautta." + "\r\r" + "Sulkeutumisv\xe4li\xe4 " +
            e3.text + " sekuntia";
  if (mode == 2)
    text += std::string("Sulkeutuvat valittuna ajankohtana.") + "\r\r" + "Sulkeutumisv\xe4li\xe4 " +
            e3.text + " sekuntia";
  if (start_time_set) {
    text += "\r\rAlkamisaika: " +
            format_datetime("dd/mm hh:nn", start_moment(a.program_clock, timing()));
  }
  if (d.message(text, DialogButtons::OkCancel) != DialogResult::Ok) return;

  // 10. the run
  naytapaneeli1("", n, true);
  a.stop_flag = false;
  XiPanel1.enabled = false;
  XiPanel2.enabled = false;
  run_active = true;
  const std::uint32_t started = a.clock().tick_count();
  RunJournal journal(a.data_folder, &a.clock());
  PublishRun run(a, sg);
  run.journal = &journal;
  run.list_file = list_file_name;
  // From the first result on, the rows differ from any saved list: a session end writes
  // them to the recovery file.
  run.row_changed = [this] { list_modified = true; };
  run.row_done = [this] {
    if (run_row_done) run_row_done();
  };
  run.schedule = schedule;
  run.seller = seller_services(a, vku.checked);
  run.category_text = a.form2().osastolista.text();
  run.api_base = a.deployment().api_base;
  run.marked = n;
  run.progress = [this](int position, const std::string& title) {
    prog.position = position;
    if (!title.empty()) progresstitle.caption = title;
  };
  // The grid follows the run: the row in flight is the current one, and so in sight.
  run.row_started = [this](int row) {
    publishing_row = row;
    sg.current_row = row;
  };
  run.run_rows();
  // The entries of this run leave the journal when the queue is saved or let go.
  if (!journal.run().empty()) unsettled_runs.push_back(journal.run());
  unsettled_runs.insert(unsettled_runs.end(), run.adopted_runs.begin(), run.adopted_runs.end());
  // 12.
  publishing_row = 0;
  run_active = false;
  piilotapaneeli();
  XiPanel1.enabled = true;
  XiPanel2.enabled = true;
  a.pump().run();  // the window shows the panel gone before the summary waits for OK
  if (!run.refusal.empty()) {
    d.show_message(run.refusal);
    return;
  }
  naytatulokset(a, run.ok, run.errors, a.clock().tick_count() - started, run.note());
}
