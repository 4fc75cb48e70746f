#pragma once
// The open-time and start-time controls of a publishing window (the main window and the
// closed listings window have the same set): the moments they name, the checks run before
// a run, the closing-moment tracking of the one-second timer, and the run's schedule.
#include <string>
#include <vector>

#include "queue/publish_run.h"
#include "util/controls.h"
#include "util/datetime.h"
#include "util/grid.h"

class App;

// One window's controls, read only.
struct TimingControls {
  const RadioGroup& mode;     // ilmoitustapa
  const ComboBox& end_day;    // Cb
  const Edit& end_hour;       // e1
  const Edit& end_minute;     // e2
  const Edit& interval;       // e3
  const Edit& days;           // baika
  const ComboBox& start_day;  // cb2
  const Edit& start_hour;     // e4
  const Edit& start_minute;   // e5
  bool start_set;
};

// The start moment of the start-time panel, and the closing moment of mode 2 plus
// offset_seconds. A field the user has not left yet may hold a non-number: it counts as 0.
DateTime start_moment(const ProgramClock& clock, const TimingControls& c);
DateTime closing_moment(const ProgramClock& clock, const TimingControls& c,
                        double offset_seconds = 0);

// "Aseta" of the start-time panel: true when the start lies ahead, else the message.
bool start_time_ahead(App& app, const TimingControls& c);
// The start-time check before a run: shows its message and gives false when the start is
// not later than now or, in mode 2, when the closing is not far enough after it.
bool check_start_time(App& app, const TimingControls& c, double min_days);

// The long-duration question before a run with the paid service: true when the user
// cancelled. Counts the marked rows (only those with a listing number when numbered_only).
bool long_duration_cancelled(App& app, const Grid& grid, const TimingControls& c,
                             bool numbered_only);

// The mode-2 open time in days that the closing day and time give at `now`.
double tracked_open_days(DateTime now, const TimingControls& c);
// The timer's share: in mode 2 `days` is enabled only within the allowed range and shows
// the open time (written only when it differs).
void show_tracked_open_days(Edit& days, int mode, double open_days, bool plus, double min_days);

// Control states of a mode: 0 each row's own open time, 1 one open time typed in `days`,
// 2 a closing moment (days computed).
void apply_timing_mode(int mode, ComboBox& end_day, Edit& end_hour, Edit& end_minute,
                       Edit& interval, Edit& days);
// The check on leaving a field: hours and minutes two digits within range, the interval
// within 1..999, the first "," of `days` made "." and, in mode 1, `days` clamped.
void normalise_timing_fields(int mode, Edit& end_hour, Edit& end_minute, Edit& interval, Edit& days,
                             Edit& start_hour, Edit& start_minute, bool plus);
// Rewrites a day list for a new today and keeps the same date selected (`fallback` when
// that date is gone).
void roll_day_list(ComboBox& list, const std::vector<std::string>& items, int fallback);

// The schedule a run uses.
Schedule schedule_of(const TimingControls& c);

// The question asked when some listings would be open too long.
extern const char* const too_long_question;
extern const char* const start_in_past;
