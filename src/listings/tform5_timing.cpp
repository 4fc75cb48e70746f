// The closed listings window's timing controls: how long the relisted listings stay open,
// when they start, and the checks of those choices before a run.
#include "app/app.h"
#include "listings/tform5.h"
#include "queue/start_time.h"
#include "queue/tform1.h"
#include "queue/timing_controls.h"
#include "util/helpers.h"

namespace {
// These are the item indexes chosen in Cb and cb2 at start and again after a day rollover.
constexpr int default_end_day = 5;    // Cb
constexpr int default_start_day = 0;  // cb2

// Pads to two digits: 7 gives "07" and 12 gives "12".
std::string two_digits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }
}  // namespace

// Fills both day lists from one list for today and takes the hour and minute from the program
// clock. It ends with ilmoitustapaClick so the fields follow mode 0. remembered_day starts at
// today, so timer_tick rolls the lists only on a later day.
void TForm5::init_timing() {
  const DateTime now = app().program_clock.GetDT();
  ilmoitustapa.caption = "Aukioloaika";
  ilmoitustapa.items = {"Sama aukiolo", "Kiinte\xe4 aukiolo", "Aseta aukiolo"};
  ilmoitustapa.item_index = 0;
  std::vector<std::string> days = day_list_items(now);
  Cb.items = days;
  Cb.item_index = default_end_day;
  cb2.items = std::move(days);
  cb2.item_index = default_start_day;
  remembered_day = day_of(now);
  const CalendarFields f = decode_datetime(now);
  e1.text = two_digits(f.hour);
  e2.text = two_digits(f.minute);
  e1.max_length = e2.max_length = e4.max_length = e5.max_length = 2;
  e3.text = "30";
  e3.max_length = 3;
  baika.max_length = 6;
  alkamisaikalinkki.caption = "Aseta alkamisaika";
  alkamisaikalinkki.font_color = rgb(0, 0, 255);
  alkamisaika.caption = "Alkamisajan asettaminen";
  alkamisaika.visible = false;
  e4.text = "00";
  e5.text = "00";
  XiButton5 = make_button("Aseta");
  XiButton6 = make_button("Peruuta");
  xb4 = make_button("Ilmoita valitut kohteet");
  start_time_set = false;
  ilmoitustapaClick();
}

TimingControls TForm5::timing() const {
  return {ilmoitustapa, Cb, e1, e2, e3, baika, cb2, e4, e5, start_time_set};
}

void TForm5::ilmoitustapaClick() {
  if (busy) return;
  apply_timing_mode(ilmoitustapa.item_index, Cb, e1, e2, e3, baika);
}

// Choosing an end day turns end tracking on and runs form1's Timer1Timer once.
void TForm5::CbChange() {
  end_tracking = true;
  app().form1().Timer1Timer();
}

void TForm5::Poista() { end_tracking = false; }

// Enter in a field runs Tarkista1.
void TForm5::tarkistakey(char key) {
  if (key == '\r') Tarkista1();
}

void TForm5::Tarkista1() {
  normalise_timing_fields(ilmoitustapa.item_index, e1, e2, e3, baika, e4, e5,
                          tuvoraplus_checked(app()));
  end_tracking = true;
  app().form1().Timer1Timer();
}

// On each tick, a change of day rolls both lists. Then, while tracking is on and an end day is
// chosen, baika shows the open days derived from the controls.
void TForm5::timer_tick() {
  App& a = app();
  const DateTime now = a.program_clock.GetDT();
  // A new day: the lists start at today again and keep the chosen dates.
  if (day_of(now) != remembered_day) {
    remembered_day = day_of(now);
    const std::vector<std::string> days = day_list_items(now);
    roll_day_list(Cb, days, default_end_day);
    roll_day_list(cb2, days, default_start_day);
  }
  // The main window is disabled while this window is open.
  if (!a.form1().enabled && Cb.item_index >= 0 && end_tracking)
    show_tracked_open_days(baika, ilmoitustapa.item_index, tracked_open_days(now, timing()),
                           tuvoraplus_checked(a), a.form1().min_open_days_relist);
}

void TForm5::alkamisaikalinkkiClick() {
  if (alkamisaikalinkki.enabled) alkamisaika.visible = true;
}

// "Aseta"
void TForm5::XiButton5Click() {
  // The panel closes only when start_time_ahead accepts the time.
  start_time_set = start_time_ahead(app(), timing());
  if (start_time_set) alkamisaika.visible = false;
}

// "Peruuta"
void TForm5::XiButton6Click() {
  start_time_set = false;
  alkamisaika.visible = false;
}

bool TForm5::tarkista_alkamisaika2() {
  return check_start_time(app(), timing(), app().form1().min_open_days_relist);
}

bool TForm5::tarkista_pitka_aukiolo2() {
  return long_duration_cancelled(app(), sg, timing(), true);
}

// Checks run in order and the last matching one wins. A value above max_open_days gives "120", and
// a value above max_open_days_basic without tuvoraplus gives "14". A negative, NaN or
// below-minimum value gives the formatted minimum. So a value above max_open_days without
// tuvoraplus becomes "120" and then "14".
std::string TForm5::rajaa_aukiolo(const std::string& text, double minimum) {
  const double v = desimaaliluvuksi(text);
  std::string out = text;
  if (v > max_open_days) out = "120";
  if (v > max_open_days_basic && !tuvoraplus_checked(app())) out = "14";
  if (!(v >= 0) || v < minimum) out = format_open_days(minimum);
  return out;
}
