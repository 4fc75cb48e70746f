// The main window's open-time modes, start time and the one-second timer's share of them.
#include "app/app.h"
#include "queue/start_time.h"
#include "queue/tform1.h"
#include "queue/timing_controls.h"
#include "util/helpers.h"

namespace {
// Default entries of the two day lists: the closing list starts three entries in, the start list
// at its first.
constexpr int default_closing_day = 3;  // Cb
constexpr int default_start_day = 0;    // cb2
}  // namespace

// Both lists get the same day entries, built from the program clock rather than the system one.
void TForm1::init_day_lists() {
  std::vector<std::string> items = day_list_items(app().program_clock.GetDT());
  Cb.items = items;
  Cb.item_index = default_closing_day;
  cb2.items = std::move(items);
  cb2.item_index = default_start_day;
}

void TForm1::ilmoitustapaClick() {
  apply_timing_mode(ilmoitustapa.item_index, Cb, e1, e2, e3, baika);
}

// Confirming lets the tick recompute the shown open days, and calling Timer1Timer at once updates
// the fields without waiting for the timer.
void TForm1::CbChange() {
  closing_time_confirmed = true;
  Timer1Timer();
}

// Clearing the flag stops the tick from rewriting baika.
void TForm1::poista() { closing_time_confirmed = false; }

void TForm1::tarkistakey(char key) {
  if (key == '\r') tarkista1();
}

void TForm1::tarkista1() {
  normalise_timing_fields(ilmoitustapa.item_index, e1, e2, e3, baika, e4, e5,
                          tuvoraplus_checked(app()));
  closing_time_confirmed = true;
  Timer1Timer();
}

void TForm1::alkamisaikalinkkiClick() { alkamisaika.visible = true; }

// "Aseta"
void TForm1::XiButton3Click() {
  // Set only when the chosen start lies ahead; otherwise the panel stays open.
  start_time_set = start_time_ahead(app(), timing());
  if (start_time_set) alkamisaika.visible = false;
}

// "Peruuta"
void TForm1::XiButton5Click() {
  start_time_set = false;
  alkamisaika.visible = false;
}

void TForm1::start_time_tick() {
  App& a = app();
  const DateTime now = a.program_clock.GetDT();
  // 1. a new day: the lists start at today again, the selections keep their dates
  if (day_of(now) != remembered_day) {
    remembered_day = day_of(now);
    std::vector<std::string> items = day_list_items(now);
    roll_day_list(Cb, items, default_closing_day);
    roll_day_list(cb2, items, default_start_day);
  }
  // 3. the open time that a closing moment in mode 2 gives
  if (Cb.item_index >= 0 && closing_time_confirmed)
    show_tracked_open_days(baika, ilmoitustapa.item_index, tracked_open_days(now, timing()),
                           tuvoraplus_checked(a), min_open_days);
}

TimingControls TForm1::timing() const {
  return {ilmoitustapa, Cb, e1, e2, e3, baika, cb2, e4, e5, start_time_set};
}

bool TForm1::tarkista_alkamisaika() { return check_start_time(app(), timing(), ::min_open_days); }

std::string TForm1::tarkistaaukiolo(const std::string& text) {
  return clamp_open_days(text, tuvoraplus_checked(app()), "3");
}

bool TForm1::tsekkaaaukiolo(const std::string& days, int rows, int interval) {
  // Example: 2.5 days with 10 rows at 60 s gives 216000 + 600 = 216600 seconds; above
  // max_open_days it always fails, and without tuvoraplus it must also stay within
  // max_open_days_basic.
  const double total = desimaaliluvuksi(days) * 86400 + static_cast<double>(rows) * interval;
  if (total > max_open_days * 86400) return false;
  return tuvoraplus_checked(app()) || total <= max_open_days_basic * 86400;
}

int TForm1::tarkista_pitka_aukiolo() {
  // 1 means the user cancelled over the long open time; 0 lets publishing go on.
  return long_duration_cancelled(app(), sg, timing(), false) ? 1 : 0;
}
