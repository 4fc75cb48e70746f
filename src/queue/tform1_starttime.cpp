// The main window's open-time modes, start time and the one-second timer's share of them.
#include "app/app.h"
#include "queue/start_time.h"
#include "queue/tform1.h"
#include "util/helpers.h"

namespace {
constexpr int default_closing_day = 3;  // Cb
constexpr int default_start_day = 0;    // cb2

// Rewrites a day list for a new today and keeps the same date selected.
void roll_day_list(ComboBox& list, const std::vector<std::string>& items, int fallback) {
  int old = list.item_index;
  list.items = items;
  list.item_index = old < 1 ? fallback : old - 1;
}

const char* const too_long_question =
    "Osalle kohteista valittu aukiolo on liian pitk\xe4!\r\n\r\n"
    "Huutokauppa voi olla auki enint\xe4\xe4n 14vrk.\r\n\r\n"
    "120vrk aukiolo on k\xe4ytett\xe4viss\xe4 ostaheti kohteille.\r\n\r\n"
    "Jatkamalla n\xe4ihin kohteisiin tulee aukioloksi 14vrk.";
const char* const start_in_past = "Alkamisaika ei voi olla menneisyydess\xe4!";
}  // namespace

void TForm1::init_day_lists() {
  std::vector<std::string> items = day_list_items(app().program_clock.GetDT());
  Cb.items = items;
  Cb.item_index = default_closing_day;
  cb2.items = std::move(items);
  cb2.item_index = default_start_day;
}

void TForm1::ilmoitustapaClick() {
  const int mode = ilmoitustapa.item_index;
  baika.read_only = mode != 1;
  Cb.enabled = e1.enabled = e2.enabled = mode == 2;
  baika.enabled = e3.enabled = mode == 1 || mode == 2;
}

void TForm1::CbChange() {
  closing_time_confirmed = true;
  Timer1Timer();
}

void TForm1::poista() { closing_time_confirmed = false; }

void TForm1::tarkistakey(char key) {
  if (key == '\r') tarkista1();
}

void TForm1::tarkista1() {
  if (auto comma = baika.text.find(','); comma != std::string::npos) baika.text[comma] = '.';
  e1.text = normalise_time_field(e1.text, 23);
  e2.text = normalise_time_field(e2.text, 59);
  e3.text = normalise_interval(e3.text);
  e4.text = normalise_time_field(e4.text, 23);
  e5.text = normalise_time_field(e5.text, 59);
  if (ilmoitustapa.item_index == 1)
    baika.text = clamp_open_days(baika.text, tuvoraplus_checked(app()), "5");
  closing_time_confirmed = true;
  Timer1Timer();
}

void TForm1::alkamisaikalinkkiClick() { alkamisaika.visible = true; }

namespace {
// Hour and minute fields as muuta_ajaksi takes them; a field the user has not left yet
// may still hold a non-number, which counts as 0 rather than moving the day.
int time_field(const Edit& e, int max) {
  int v = kokonaisluvuksi(e.text);
  return v < 0 ? 0 : (v > max ? max : v);
}
}  // namespace

void TForm1::XiButton3Click() {
  ProgramClock& clock = app().program_clock;
  DateTime t =
      muuta_ajaksi(clock, cb2.item_index * 86400.0, 0, time_field(e5, 59), time_field(e4, 23));
  if (compare_datetime(t, clock.GetDT()) > 0) {
    start_time_set = true;
    alkamisaika.visible = false;
  } else {
    app().dialogs().show_message(start_in_past);
    start_time_set = false;
  }
}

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
  if (Cb.item_index >= 0 && closing_time_confirmed) {
    const CalendarFields f = decode_datetime(now);
    const double p = Cb.item_index + (kokonaisluvuksi(e1.text) - f.hour) / 24.0 +
                     (kokonaisluvuksi(e2.text) - f.minute) / 1440.0 - f.second / 86400.0;
    if (ilmoitustapa.item_index == 2) {
      baika.enabled = true;
      if (p < min_open_days || p > max_open_days ||
          (!tuvoraplus_checked(a) && p > max_open_days_basic))
        baika.enabled = false;
      std::string text = format_open_days(p);
      if (baika.text != text) baika.text = text;
    }
  }
}

bool TForm1::tarkista_alkamisaika() {
  App& a = app();
  const ProgramClock& clock = a.program_clock;
  const DateTime start =
      muuta_ajaksi(clock, cb2.item_index * 86400.0, 0, time_field(e5, 59), time_field(e4, 23));
  if (compare_datetime(start, clock.GetDT()) <= 0) {
    a.dialogs().show_message(start_in_past);
    return false;
  }
  if (ilmoitustapa.item_index != 2) return true;
  const DateTime close =
      muuta_ajaksi(clock, Cb.item_index * 86400.0, 0, time_field(e2, 59), time_field(e1, 23));
  if (compare_datetime(close, start) > 0) {
    if (close - start < min_open_days) {
      a.dialogs().show_message("Aukioloaika on liian lyhyt!");
      return false;
    }
    return true;
  }
  a.dialogs().show_message("Alkamisaika on p\xe4\xe4ttymisajan j\xe4lkeen!");
  return false;
}

std::string TForm1::tarkistaaukiolo(const std::string& text) {
  return clamp_open_days(text, tuvoraplus_checked(app()), "3");
}

bool TForm1::tsekkaaaukiolo(const std::string& days, int rows, int interval) {
  const double total = desimaaliluvuksi(days) * 86400 + static_cast<double>(rows) * interval;
  if (total > max_open_days * 86400) return false;
  return tuvoraplus_checked(app()) || total <= max_open_days_basic * 86400;
}

int TForm1::tarkista_pitka_aukiolo() {
  App& a = app();
  // 1. the position among the marked rows of the last auction
  int marked = 0, last_auction = -1;
  for (int r = 1; r < sg.row_count(); ++r) {
    if (sg.cell(col::Valitse, r) != "x") continue;
    if (sg.cell(col::Tyyli, r) != "3") last_auction = marked;
    ++marked;
  }
  if (last_auction < 0) return 0;
  double offset = static_cast<double>(kokonaisluvuksi(e3.text)) * last_auction;
  if (offset < 0) offset = 0;
  auto ask = [&a] {
    return a.dialogs().message(too_long_question, DialogButtons::OkCancel) == DialogResult::Ok ? 0
                                                                                               : 1;
  };
  const int mode = ilmoitustapa.item_index;
  // 2.
  if (mode == 1) {
    if (desimaaliluvuksi(baika.text) + offset / 86400 > max_open_days_basic) return ask();
    return 0;
  }
  // 3.
  const ProgramClock& clock = a.program_clock;
  const DateTime start = start_time_set ? muuta_ajaksi(clock, cb2.item_index * 86400.0, 0,
                                                       time_field(e5, 59), time_field(e4, 23))
                                        : clock.GetDT();
  // 4.
  if (mode == 2) {
    const DateTime close = muuta_ajaksi(clock, Cb.item_index * 86400.0, offset, time_field(e2, 59),
                                        time_field(e1, 23));
    if (close - start > max_open_days_basic) return ask();
  }
  return 0;
}
