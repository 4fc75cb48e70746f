/*
 * Converts the day-count date-times to and from calendar fields, does field arithmetic and pattern
 * formatting, and keeps the program clock. The conversions go through split, which turns a value
 * into whole days and milliseconds of the day, and join, which builds one back. encode and decode
 * add the calendar step through a day count from 1970, shifted by epoch_offset. format_datetime
 * decodes once and passes the fields and the weekday to format_into, which walks the pattern and
 * recurses for the composite letters. ProgramClock adds the ticks elapsed since its base to the
 * base value, and the API helpers print and read a fixed-position time text.
 */
#include "util/datetime.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "util/platform.h"

namespace {

constexpr long long ms_per_day = 86400000;

// Days from 1970-01-01 to a proleptic Gregorian date.
long long days_from_civil(long long y, unsigned m, unsigned d) {
  // Counts years from March so the leap day falls at the end of a year; an era is 400 years of
  // 146097 days, and the final subtraction moves day zero to 1970-01-01.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civil_from_days(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Days from 1970-01-01 back to day zero of the desktop type (-25569); it is subtracted when
// encoding and added when decoding.
const long long epoch_offset = days_from_civil(1899, 12, 30);

// A date-time as whole days and milliseconds of the day, rounded to the millisecond as
// the desktop runtime does. Before 1899-12-30 the fraction counts forward from the day
// (-1.25 is 1899-12-29 06:00), as in the desktop type.
struct Split {
  long long days;
  long long ms;
};

Split split(DateTime t) {
  const long long total = std::llround(t * static_cast<double>(ms_per_day));
  // Division truncates toward zero and the remainder is taken of the magnitude, so for -1.25 the
  // total -108000000 gives days -1 and ms 21600000, the 06:00 of the example above.
  return {total / ms_per_day, std::llabs(total) % ms_per_day};
}

DateTime join(long long days, long long ms) {
  const double frac = static_cast<double>(ms) / static_cast<double>(ms_per_day);
  return days < 0 ? static_cast<double>(days) - frac : static_cast<double>(days) + frac;
}

DateTime with_time_field(DateTime t, long long field_ms, int old_value, int new_value) {
  const Split s = split(t);
  // Only the change of the field is added to the milliseconds of the day, so the other fields
  // stay. Example: 45000.5 (12:00) with set_hour 15 adds 3 × 3600000 to 43200000, giving
  // 45000.625.
  return join(s.days, s.ms + (static_cast<long long>(new_value) - old_value) * field_ms);
}

// Finnish locale texts (Windows-1252).
const char* const short_day_names[7] = {"ma", "ti", "ke", "to", "pe", "la", "su"};
const char* const month_names[12] = {"tammikuu", "helmikuu",   "maaliskuu",   "huhtikuu",
                                     "toukokuu", "kes\xe4kuu", "hein\xe4kuu", "elokuu",
                                     "syyskuu",  "lokakuu",    "marraskuu",   "joulukuu"};
const char* const short_month_names[12] = {"tammi", "helmi",   "maalis",   "huhti",
                                           "touko", "kes\xe4", "hein\xe4", "elo",
                                           "syys",  "loka",    "marras",   "joulu"};
constexpr char date_separator = '.';
constexpr char time_separator = ':';
constexpr std::string_view short_date_format = "d/m";
constexpr std::string_view long_time_format = "h:nn:ss";
constexpr std::string_view short_time_format = "h:nn";

std::string two(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

void format_into(std::string& out, std::string_view pattern, const CalendarFields& f, int dow,
                 int depth) {
  // Caps the nesting of the composite letters (ddddd, t, tt, c), whose sub-patterns are the fixed
  // formats above.
  if (depth > 2) return;
  bool after_hour = false;  // "m" right after an hour is the minute
  std::size_t i = 0;
  // Counts the run of the same letter at i, case ignored, so "DD" and "dd" mean the same; the
  // caller advances i by the count.
  auto run = [&](char letter) {
    std::size_t n = 0;
    while (i + n < pattern.size() &&
           std::tolower(static_cast<unsigned char>(pattern[i + n])) == letter)
      ++n;
    return n;
  };
  while (i < pattern.size()) {
    const char c = pattern[i];
    const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Quoted text is copied without its quotes; an unclosed quote copies the rest of the pattern.
    if (c == '"' || c == '\'') {
      const auto end = pattern.find(c, i + 1);
      const auto stop = end == std::string_view::npos ? pattern.size() : end;
      out.append(pattern.substr(i + 1, stop - i - 1));
      i = stop == pattern.size() ? stop : stop + 1;
      continue;
    }
    switch (lc) {
      case 'd': {
        // One d gives the day unpadded, two padded, three and four the short and full weekday
        // names indexed by dow 1 to 7, five or more the short date.
        const std::size_t n = run('d');
        i += n;
        if (n == 1)
          out += std::to_string(f.day);
        else if (n == 2)
          out += two(f.day);
        else if (n == 3)
          out += short_day_names[dow - 1];
        else if (n == 4)
          out += weekday_names_locale[dow - 1];
        else
          format_into(out, short_date_format, f, dow, depth + 1);
        after_hour = false;
        break;
      }
      case 'm': {
        const std::size_t n = run('m');
        i += n;
        // A run of one or two m right after an hour is the minute; ":" does not reset after_hour,
        // so "h:mm" prints 14:07 while "d.mm" prints the month.
        if (after_hour && n <= 2) {
          out += n == 1 ? std::to_string(f.minute) : two(f.minute);
        } else if (n == 1) {
          out += std::to_string(f.month);
        } else if (n == 2) {
          out += two(f.month);
        } else if (n == 3) {
          out += short_month_names[f.month - 1];
        } else {
          out += month_names[f.month - 1];
        }
        after_hour = false;
        break;
      }
      case 'y': {
        const std::size_t n = run('y');
        i += n;
        // Runs of one or two y print the year modulo 100 padded, so 2005 is "05"; longer runs
        // print the full year.
        out += n <= 2 ? two(f.year % 100) : std::to_string(f.year);
        after_hour = false;
        break;
      }
      case 'h': {
        const std::size_t n = run('h');
        i += n;
        out += n == 1 ? std::to_string(f.hour) : two(f.hour);
        after_hour = true;
        break;
      }
      case 'n': {
        const std::size_t n = run('n');
        i += n;
        out += n == 1 ? std::to_string(f.minute) : two(f.minute);
        after_hour = false;
        break;
      }
      case 's': {
        const std::size_t n = run('s');
        i += n;
        out += n == 1 ? std::to_string(f.second) : two(f.second);
        after_hour = false;
        break;
      }
      case 'z': {
        const std::size_t n = run('z');
        i += n;
        // Three or more z pad the milliseconds to three digits (7 becomes "007"); shorter runs
        // print them unpadded.
        if (n >= 3) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "%03d", f.millisecond);
          out += buf;
        } else {
          out += std::to_string(f.millisecond);
        }
        after_hour = false;
        break;
      }
      case 't': {
        const std::size_t n = run('t');
        i += n;
        format_into(out, n == 1 ? short_time_format : long_time_format, f, dow, depth + 1);
        after_hour = false;
        break;
      }
      case 'c': {
        ++i;
        // The short date, a space and the long time, such as "5.3 14:07:09" for 2024-03-05
        // 14:07:09; format_datetime uses this for an empty pattern.
        format_into(out, short_date_format, f, dow, depth + 1);
        out += ' ';
        format_into(out, long_time_format, f, dow, depth + 1);
        after_hour = false;
        break;
      }
      case '/':
        ++i;
        out += date_separator;
        break;
      case ':':
        ++i;
        out += time_separator;
        break;
      default:
        ++i;
        out += c;
        if (std::isalpha(static_cast<unsigned char>(c))) after_hour = false;
    }
  }
}

}  // namespace

const char* const weekday_names[7] = {"Maanantai", "Tiistai",  "Keskiviikko", "Torstai",
                                      "Perjantai", "Lauantai", "Sunnuntai"};
const char* const weekday_names_locale[7] = {"maanantai", "tiistai",  "keskiviikko", "torstai",
                                             "perjantai", "lauantai", "sunnuntai"};

DateTime encode_datetime(const CalendarFields& f) {
  // The fields are not range-checked here; read_api_time checks its fields before calling.
  const long long days =
      days_from_civil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day)) -
      epoch_offset;
  const long long ms = ((f.hour * 60LL + f.minute) * 60 + f.second) * 1000 + f.millisecond;
  return join(days, ms);
}

CalendarFields decode_datetime(DateTime t) {
  const Split s = split(t);
  CalendarFields f;
  // The whole days go back to the 1970-based count for the calendar split; the milliseconds of the
  // day are broken into fields by successive division.
  civil_from_days(s.days + epoch_offset, f.year, f.month, f.day);
  long long ms = s.ms;
  f.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  f.second = static_cast<int>(ms % 60);
  ms /= 60;
  f.minute = static_cast<int>(ms % 60);
  f.hour = static_cast<int>(ms / 60);
  return f;
}

int day_of_week(DateTime t) {
  // 1899-12-30 was a Saturday.
  const long long d = split(t).days;
  // Day 0 is a Saturday, so the offset 5 maps it to 6; the double modulo keeps negative days in 0
  // to 6, so day -1 gives 5, Friday.
  return static_cast<int>(((d + 5) % 7 + 7) % 7) + 1;
}

DateTime inc_second(DateTime t, double n) { return t + n / 86400.0; }
DateTime inc_minute(DateTime t, double n) { return t + n / 1440.0; }
DateTime inc_hour(DateTime t, double n) { return t + n / 24.0; }

int hour_of(DateTime t) { return decode_datetime(t).hour; }
int minute_of(DateTime t) { return decode_datetime(t).minute; }
int second_of(DateTime t) { return decode_datetime(t).second; }
int day_of(DateTime t) { return decode_datetime(t).day; }
int month_of(DateTime t) { return decode_datetime(t).month; }

// Whole-millisecond arithmetic so that the other fields, milliseconds included, stay as
// they were.
DateTime set_hour(DateTime t, int h) { return with_time_field(t, 3600000, hour_of(t), h); }
DateTime set_minute(DateTime t, int m) { return with_time_field(t, 60000, minute_of(t), m); }
DateTime set_second(DateTime t, int s) { return with_time_field(t, 1000, second_of(t), s); }

int compare_datetime(DateTime a, DateTime b) {
  // Values closer than one millisecond compare equal, absorbing rounding left by the fraction
  // arithmetic.
  if (std::fabs(a - b) < 1.0 / static_cast<double>(ms_per_day)) return 0;
  return a < b ? -1 : 1;
}

int days_between(DateTime a, DateTime b) {
  // Counted in whole milliseconds: a difference of exactly n days computed in floating
  // point may fall a hair short of n.
  const long long ma = std::llround(a * static_cast<double>(ms_per_day));
  const long long mb = std::llround(b * static_cast<double>(ms_per_day));
  // Truncates toward zero, so 1 day 23 hours counts as 1.
  return static_cast<int>(std::llabs(ma - mb) / ms_per_day);
}

std::string format_datetime(std::string_view pattern, DateTime t) {
  std::string out;
  const CalendarFields f = decode_datetime(t);
  format_into(out, pattern.empty() ? std::string_view("c") : pattern, f, day_of_week(t), 0);
  return out;
}

ProgramClock::ProgramClock(Clock& clock) : clock_(clock) { SetDT(clock_.now()); }

DateTime ProgramClock::GetDT() const {
  // The difference is kept modulo 2^32, so it stays right across a wrap of the tick counter as
  // long as fewer than 2^32 ms passed since the base.
  const std::uint32_t elapsed = clock_.tick_count() - base_tick_;  // wraps like the counter
  return base_ + static_cast<double>(elapsed) / static_cast<double>(ms_per_day);
}

void ProgramClock::SetDT(DateTime value) {
  base_ = value;
  base_tick_ = clock_.tick_count();
}

std::string ApiTime::text(DateTime t) const {
  const CalendarFields f = decode_datetime(t);
  // Fixed layout, e.g. "2024-03-05T14:07:09+0200"; milliseconds are dropped and the offset text is
  // appended as stored, not applied to the time.
  return std::to_string(f.year) + "-" + two(f.month) + "-" + two(f.day) + "T" + two(f.hour) + ":" +
         two(f.minute) + ":" + two(f.second) + marketplace_utc_offset;
}

DateTime muuta_ajaksi(const ProgramClock& clock, double a, double b, int minute, int hour) {
  DateTime t = clock.GetDT();
  t = set_hour(t, hour);
  t = set_minute(t, minute);
  t = set_second(t, 0);
  return inc_second(t, a + b);
}

void apitime(const ProgramClock& clock, const ApiTime& api, double a, double b, std::string& out,
             int minute, int hour, int mode) {
  DateTime t = clock.GetDT();
  // Only mode 2 replaces the time of day with hour:minute:00; any other mode starts from the
  // clock's current time.
  if (mode == 2) {
    t = set_hour(t, hour);
    t = set_minute(t, minute);
    t = set_second(t, 0);
  }
  out = api.text(inc_second(t, a + b));
}

void apinykyaika(const ProgramClock& clock, const ApiTime& api, std::string& out) {
  out = api.text(inc_second(clock.GetDT(), 60));
}

namespace {
// The digits at 1-based positions from..from+len-1, or -1.
int field_at(std::string_view text, std::size_t from, std::size_t len) {
  // Positions are 1-based, so from must be at least 1; text too short for the last position, or
  // any non-digit, gives -1.
  if (text.size() < from - 1 + len) return -1;
  int v = 0;
  for (std::size_t k = 0; k < len; ++k) {
    const char c = text[from - 1 + k];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}
}  // namespace

bool read_api_time(std::string_view text, DateTime& t) {
  CalendarFields f;
  // Fixed positions of "YYYY-MM-DDTHH:MM:SS"; the separator characters and anything after the
  // seconds, such as an offset, are not read.
  f.year = field_at(text, 1, 4);
  f.month = field_at(text, 6, 2);
  f.day = field_at(text, 9, 2);
  f.hour = field_at(text, 12, 2);
  f.minute = field_at(text, 15, 2);
  f.second = field_at(text, 18, 2);
  // A field that field_at rejected is -1 and fails these checks, so short or non-numeric text
  // returns false with t untouched.
  if (f.year < 1 || f.month < 1 || f.month > 12 || f.day < 1 || f.hour < 0 || f.hour > 23 ||
      f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59)
    return false;
  // February is allowed 29 here and the leap rule below rejects the 29th of other years, so
  // 2023-02-29 fails while 2024-02-29 passes.
  static constexpr int month_days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (f.year % 4 == 0 && f.year % 100 != 0) || f.year % 400 == 0;
  if (f.day > month_days[f.month - 1] || (f.month == 2 && f.day == 29 && !leap)) return false;
  t = encode_datetime(f);
  return true;
}

double apidaysbetween(std::string_view time1, std::string_view time2) {
  DateTime a = 0, b = 0;
  if (!read_api_time(time1, a) || !read_api_time(time2, b)) return -1;
  // Unlike days_between this is the fractional absolute difference in days, or -1 when either text
  // is not a time; the offsets are ignored.
  return std::fabs(a - b);
}
