#pragma once
// Date-times are days since 1899-12-30 with the time of day as the fraction, as the
// desktop date-time type. The program clock runs from a base set at start and at sign-in.
#include <cstdint>
#include <string>
#include <string_view>

class Clock;

using DateTime = double;

struct CalendarFields {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

DateTime encode_datetime(const CalendarFields& f);
CalendarFields decode_datetime(DateTime t);
// Monday = 1 ... Sunday = 7.
int day_of_week(DateTime t);

// Field arithmetic, exact in days.
DateTime inc_second(DateTime t, double n);
DateTime inc_minute(DateTime t, double n);
DateTime inc_hour(DateTime t, double n);
int hour_of(DateTime t);
int minute_of(DateTime t);
int second_of(DateTime t);
int day_of(DateTime t);
int month_of(DateTime t);
DateTime set_hour(DateTime t, int h);
DateTime set_minute(DateTime t, int m);
DateTime set_second(DateTime t, int s);

// Three-way comparison treating values less than one millisecond apart as equal.
int compare_datetime(DateTime a, DateTime b);
// Whole days between two date-times: the absolute difference truncated.
int days_between(DateTime a, DateTime b);

// Weekday names, Monday first, as the day lists show them.
extern const char* const weekday_names[7];
// Lower-case weekday names of the Finnish locale, for "dddd" in the caption.
extern const char* const weekday_names_locale[7];

// Formats with the desktop patterns: d dd m mm yy yyyy h hh n nn s ss dddd tt, "/" and
// ":" as the Finnish separators ("." and ":"). Text in double quotes is copied.
std::string format_datetime(std::string_view pattern, DateTime t);

// The program clock.
class ProgramClock {
 public:
  explicit ProgramClock(Clock& clock);
  DateTime GetDT() const;
  void SetDT(DateTime value);

 private:
  Clock& clock_;
  DateTime base_ = 0;
  std::uint32_t base_tick_ = 0;
};

// The five-character UTC offset appended to API times ("+0200" at start).
struct ApiTime {
  std::string marketplace_utc_offset = "+0200";
  std::string text(DateTime t) const;
};

DateTime muuta_ajaksi(const ProgramClock& clock, double a, double b, int minute, int hour);
void apitime(const ProgramClock& clock, const ApiTime& api, double a, double b, std::string& out,
             int minute, int hour, int mode);
void apinykyaika(const ProgramClock& clock, const ApiTime& api, std::string& out);
double apidaysbetween(std::string_view time1, std::string_view time2);
// An API time text "YYYY-MM-DDTHH:MM:SS..." as a date-time; false when it is no valid time.
bool read_api_time(std::string_view text, DateTime& t);
