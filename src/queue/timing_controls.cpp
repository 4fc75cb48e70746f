/*
 * Turns one window's open-time and start-time controls into moments, checks and a Schedule. Hours
 * and minutes are read through time_field, so out-of-range text is clamped rather than rejected,
 * and day lists are indexes counted in whole days of 86400 seconds. check_start_time and
 * long_duration_cancelled show their own dialogs and give the caller only a go or stop answer. On
 * each timer tick, tracked_open_days computes the mode-2 open time and show_tracked_open_days
 * displays it. apply_timing_mode and normalise_timing_fields change control state and text in
 * place.
 */
#include "queue/timing_controls.h"

#include "app/app.h"
#include "listing/listing_row.h"
#include "queue/start_time.h"
#include "util/helpers.h"

const char* const too_long_question =
    "Osalle kohteista valittu aukiolo on liian pitk\xe4!\r\n\r\n"
    "Huutokauppa voi olla auki enint\xe4\xe4n 14vrk.\r\n\r\n"
    "120vrk aukiolo on k\xe4ytett\xe4viss\xe4 ostaheti kohteille.\r\n\r\n"
    "Jatkamalla n\xe4ihin kohteisiin tulee aukioloksi 14vrk.";
const char* const start_in_past = "Alkamisaika ei voi olla menneisyydess\xe4!";

namespace {
// Clamps the parsed field into 0..max: with max 59, "75" gives 59 and "-3" gives 0.
int time_field(const Edit& e, int max) {
  const int v = kokonaisluvuksi(e.text);
  return v < 0 ? 0 : (v > max ? max : v);
}
}  // namespace

DateTime start_moment(const ProgramClock& clock, const TimingControls& c) {
  return muuta_ajaksi(clock, c.start_day.item_index * 86400.0, 0, time_field(c.start_minute, 59),
                      time_field(c.start_hour, 23));
}

DateTime closing_moment(const ProgramClock& clock, const TimingControls& c, double offset_seconds) {
  return muuta_ajaksi(clock, c.end_day.item_index * 86400.0, offset_seconds,
                      time_field(c.end_minute, 59), time_field(c.end_hour, 23));
}

bool start_time_ahead(App& app, const TimingControls& c) {
  const ProgramClock& clock = app.program_clock;
  // The start must be strictly later than now: a start equal to the current moment is refused like
  // one in the past.
  if (compare_datetime(start_moment(clock, c), clock.GetDT()) > 0) return true;
  app.dialogs().show_message(start_in_past);
  return false;
}

bool check_start_time(App& app, const TimingControls& c, double min_days) {
  const ProgramClock& clock = app.program_clock;
  const DateTime start = start_moment(clock, c);
  if (compare_datetime(start, clock.GetDT()) <= 0) {
    app.dialogs().show_message(start_in_past);
    return false;
  }
  // Only mode 2 has a closing moment to compare, so other modes pass once the start is ahead.
  if (c.mode.item_index != 2) return true;
  const DateTime close = closing_moment(clock, c);
  if (compare_datetime(close, start) > 0) {
    // The difference is in days: with min_days 1, a start at 12:00 and a closing at 11:00 the next
    // day give 23/24 and the message.
    if (close - start < min_days) {
      app.dialogs().show_message("Aukioloaika on liian lyhyt!");
      return false;
    }
    return true;
  }
  app.dialogs().show_message("Alkamisaika on p\xe4\xe4ttymisajan j\xe4lkeen!");
  return false;
}

bool long_duration_cancelled(App& app, const Grid& grid, const TimingControls& c,
                             bool numbered_only) {
  // The position among the marked rows of the last auction: its closing is staggered most.
  int marked = 0, last_auction = -1;
  // Row 0 is skipped as the header. Rows whose Tyyli is "3" never set last_auction but still
  // advance the marked-row position of later rows.
  for (int r = 1; r < grid.row_count(); ++r) {
    if (grid.cell(col::Valitse, r) != "x") continue;
    if (numbered_only && grid.cell(col::Kohde, r).empty()) continue;
    if (grid.cell(col::Tyyli, r) != "3") last_auction = marked;
    ++marked;
  }
  if (last_auction < 0) return false;
  // Each later marked row closes one interval later, so the staggering is the interval times the
  // position. With interval 60 and the last auction fourth among the marked rows (position 3), the
  // offset is 180 seconds. A negative interval means no staggering.
  double offset = static_cast<double>(kokonaisluvuksi(c.interval.text)) * last_auction;
  if (offset < 0) offset = 0;
  auto ask = [&app] {
    return app.dialogs().message(too_long_question, DialogButtons::OkCancel) != DialogResult::Ok;
  };
  const int mode = c.mode.item_index;
  if (mode == 1)
    return desimaaliluvuksi(c.days.text) + offset / 86400 > max_open_days_basic && ask();
  const ProgramClock& clock = app.program_clock;
  // Without a set start, the open time is measured from now.
  const DateTime start = c.start_set ? start_moment(clock, c) : clock.GetDT();
  // Mode 0 never asks.
  if (mode == 2 && closing_moment(clock, c, offset) - start > max_open_days_basic) return ask();
  return false;
}

double tracked_open_days(DateTime now, const TimingControls& c) {
  const CalendarFields f = decode_datetime(now);
  // end_day counts whole days ahead of today, then the hour, minute and second differences adjust
  // it. For example, end_day 2, a closing at 18:30 and now 12:00:30 give 2 + 6/24 + 30/1440 -
  // 30/86400, about 2.2705.
  return c.end_day.item_index + (kokonaisluvuksi(c.end_hour.text) - f.hour) / 24.0 +
         (kokonaisluvuksi(c.end_minute.text) - f.minute) / 1440.0 - f.second / 86400.0;
}

void show_tracked_open_days(Edit& days, int mode, double p, bool plus, double min_days) {
  if (mode != 2) return;
  // The field is disabled when the value is below min_days, above max_open_days, or above
  // max_open_days_basic without plus.
  days.enabled = !(p < min_days || p > max_open_days || (!plus && p > max_open_days_basic));
  const std::string text = format_open_days(p);
  if (days.text != text) days.text = text;
}

void apply_timing_mode(int mode, ComboBox& end_day, Edit& end_hour, Edit& end_minute,
                       Edit& interval, Edit& days) {
  // days can be typed into only in mode 1. The closing controls work only in mode 2, and mode 0
  // also disables days and interval.
  days.read_only = mode != 1;
  end_day.enabled = end_hour.enabled = end_minute.enabled = mode == 2;
  days.enabled = interval.enabled = mode == 1 || mode == 2;
}

void normalise_timing_fields(int mode, Edit& end_hour, Edit& end_minute, Edit& interval, Edit& days,
                             Edit& start_hour, Edit& start_minute, bool plus) {
  // The comma becomes a point before mode 1's clamp_open_days reads the text.
  if (auto comma = days.text.find(','); comma != std::string::npos) days.text[comma] = '.';
  end_hour.text = normalise_time_field(end_hour.text, 23);
  end_minute.text = normalise_time_field(end_minute.text, 59);
  interval.text = normalise_interval(interval.text);
  start_hour.text = normalise_time_field(start_hour.text, 23);
  start_minute.text = normalise_time_field(start_minute.text, 59);
  if (mode == 1) days.text = clamp_open_days(days.text, plus, "5");
}

void roll_day_list(ComboBox& list, const std::vector<std::string>& items, int fallback) {
  const int old = list.item_index;
  list.items = items;
  // After today moves on, each date sits one place earlier, so index 3 becomes 2. Index 0 or no
  // selection goes to fallback.
  list.item_index = old < 1 ? fallback : old - 1;
}

Schedule schedule_of(const TimingControls& c) {
  Schedule s;
  s.mode = c.mode.item_index;
  s.baika = c.days.text;
  s.interval = kokonaisluvuksi(c.interval.text);
  // A negative interval becomes 0, as in long_duration_cancelled. The closing and start fields are
  // clamped the same way start_moment reads them, while baika keeps the raw text.
  if (s.interval < 0) s.interval = 0;
  s.closing_day = c.end_day.item_index;
  s.closing_hour = time_field(c.end_hour, 23);
  s.closing_minute = time_field(c.end_minute, 59);
  s.start_set = c.start_set;
  s.start_day = c.start_day.item_index;
  s.start_hour = time_field(c.start_hour, 23);
  s.start_minute = time_field(c.start_minute, 59);
  return s;
}
