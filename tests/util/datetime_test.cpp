/*
 * Tests the date-time helpers, where a DateTime is a double counting days from 30 Dec 1899 with
 * the time of day as its fraction. Encoding and decoding, field getters and setters, the tolerant
 * comparison, Finnish formatting and the API timestamp texts are checked against worked values.
 * ManualClock supplies a fixed tick count and local time, so ProgramClock and everything built on
 * it gives results that can be predicted exactly.
 */
#include "util/datetime.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

#include "manual_clock.h"

namespace {
// Time fields default to zero, so at(y, m, d) is midnight of that day.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return encode_datetime({y, mo, d, h, mi, s, ms});
}
// A millisecond as a fraction of a day, of which there are 86,400,000.
constexpr double one_ms = 1.0 / 86400000.0;
}  // namespace

TEST(DateTime, EncodeAndDecodeCalendarFields) {
  EXPECT_DOUBLE_EQ(at(1899, 12, 30), 0.0);
  // 31 Dec 1899 is day 1, so 1 Jan 1900 is 2; noon adds half a day, as in 45000.5.
  EXPECT_DOUBLE_EQ(at(1900, 1, 1), 2.0);
  EXPECT_DOUBLE_EQ(at(2023, 3, 15, 12), 45000.5);
  EXPECT_DOUBLE_EQ(at(1899, 12, 29, 6), -1.25);  // before the epoch the time counts forward
  struct Case {
    CalendarFields f;
  } cases[] = {
      {{2024, 2, 29, 23, 59, 59, 999}}, {{2000, 1, 1, 0, 0, 0, 1}},
      {{2100, 3, 1, 12, 0, 0, 0}},      {{1899, 12, 29, 6, 0, 0, 0}},
      {{1800, 7, 4, 18, 30, 15, 500}},
  };
  // Round trips cover a leap day, a single millisecond, 2100 (not a leap year), and times before
  // day 0, where decoding must read the fraction as a positive time of day.
  for (const auto& c : cases) {
    const CalendarFields d = decode_datetime(encode_datetime(c.f));
    EXPECT_EQ(
        std::tie(d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond),
        std::tie(c.f.year, c.f.month, c.f.day, c.f.hour, c.f.minute, c.f.second, c.f.millisecond))
        << c.f.year << "-" << c.f.month << "-" << c.f.day;
  }
  // Values a hair below a whole second read as that second, not as 59.999.
  EXPECT_EQ(second_of(at(2024, 3, 5, 14, 7, 0) - one_ms / 10), 0);
  // Without rounding, 14:07 less a tenth of a millisecond would read as 14:06:59.999, so the
  // minute is checked too.
  EXPECT_EQ(minute_of(at(2024, 3, 5, 14, 7, 0) - one_ms / 10), 7);
}

TEST(DateTime, DayOfWeekMondayFirst) {
  // Day 0 is a Saturday, so 25 Dec 1899, at day -5, is a Monday: the weekday must be worked out
  // correctly for negative days, and Sunday is 7, not 0.
  EXPECT_EQ(day_of_week(at(1899, 12, 30)), 6);  // Saturday
  EXPECT_EQ(day_of_week(at(2024, 3, 4, 23, 59)), 1);
  EXPECT_EQ(day_of_week(at(2024, 3, 10)), 7);
  EXPECT_EQ(day_of_week(at(1899, 12, 25)), 1);
  // The capitalised names and the lower-case locale names are separate tables; the formatter's
  // "dddd" gives the lower-case form.
  EXPECT_STREQ(weekday_names[0], "Maanantai");
  EXPECT_STREQ(weekday_names[6], "Sunnuntai");
  EXPECT_STREQ(weekday_names_locale[5], "lauantai");
}

TEST(DateTime, FieldArithmeticAndSetters) {
  const DateTime t = at(2024, 3, 5, 14, 7, 30, 250);
  // Adding whole seconds, minutes or hours to a day fraction loses low bits, hence the
  // hundredth-of-a-millisecond tolerance; 14:07:30 plus 30 s rolls the minute, plus 10 h rolls
  // into the next day.
  EXPECT_NEAR(inc_second(t, 30), at(2024, 3, 5, 14, 8, 0, 250), one_ms / 100);
  EXPECT_NEAR(inc_minute(t, -8), at(2024, 3, 5, 13, 59, 30, 250), one_ms / 100);
  EXPECT_NEAR(inc_hour(t, 10), at(2024, 3, 6, 0, 7, 30, 250), one_ms / 100);
  EXPECT_EQ(hour_of(t), 14);
  EXPECT_EQ(minute_of(t), 7);
  EXPECT_EQ(second_of(t), 30);
  EXPECT_EQ(day_of(t), 5);
  EXPECT_EQ(month_of(t), 3);

  // Setting one field keeps the others, milliseconds included.
  struct Case {
    DateTime got, want;
  } cases[] = {
      {set_hour(t, 23), at(2024, 3, 5, 23, 7, 30, 250)},
      {set_hour(t, 0), at(2024, 3, 5, 0, 7, 30, 250)},
      {set_minute(t, 59), at(2024, 3, 5, 14, 59, 30, 250)},
      {set_second(t, 0), at(2024, 3, 5, 14, 7, 0, 250)},
      {set_second(set_minute(set_hour(t, 1), 2), 3), at(2024, 3, 5, 1, 2, 3, 250)},
  };
  for (const auto& c : cases) {
    // The formatted text catches a field off by one, which a near-equal double could hide.
    EXPECT_EQ(format_datetime("yyyy-mm-dd hh:nn:ss.zzz", c.got),
              format_datetime("yyyy-mm-dd hh:nn:ss.zzz", c.want));
    EXPECT_NEAR(c.got, c.want, one_ms / 100);
  }
}

TEST(DateTime, CompareWithOneMillisecondTolerance) {
  const DateTime t = at(2024, 3, 5, 14, 7);
  // Values under a millisecond apart compare equal whichever comes first; 2 ms apart they give -1
  // or 1.
  EXPECT_EQ(compare_datetime(t, t + one_ms * 0.9), 0);
  EXPECT_EQ(compare_datetime(t + one_ms * 0.9, t), 0);
  EXPECT_EQ(compare_datetime(t, t + one_ms * 2), -1);
  EXPECT_EQ(compare_datetime(t + one_ms * 2, t), 1);
}

TEST(DateTime, DaysBetweenTruncates) {
  // Whole days only, in either order: 1 Mar to 15 Mar 23:59 is 14, and 23 h 59 min is 0.
  EXPECT_EQ(days_between(at(2024, 3, 1), at(2024, 3, 15, 23, 59)), 14);
  EXPECT_EQ(days_between(at(2024, 3, 15, 23, 59), at(2024, 3, 1)), 14);
  EXPECT_EQ(days_between(at(2024, 3, 1, 12), at(2024, 3, 2, 11, 59)), 0);
  // A floating-point difference a hair under 14 days still counts as 14.
  const DateTime a = at(2024, 3, 1) + 0.1;
  EXPECT_EQ(days_between(a, a + 14.0 - 1e-12), 14);
}

TEST(DateTime, FormatsWithFinnishLocale) {
  const DateTime t = at(2023, 12, 9, 20, 43, 16);  // a Saturday
  const DateTime early = at(2024, 3, 5, 4, 7, 0, 45);
  // Cases: "tt" is the long time and "t" the short one, neither with a leading zero on the hour;
  // "m" after an hour is the minute; quoted text is copied as it stands; "c" and an empty pattern
  // give the same default.
  struct Case {
    const char* pattern;
    DateTime t;
    const char* text;
  } cases[] = {
      {"dddd d.m. tt", t, "lauantai 9.12. 20:43:16"},
      {"dddd d.m. tt", early, "tiistai 5.3. 4:07:00"},
      {"dd/mm hh:nn:ss", early, "05.03 04:07:00"},
      {"dd/mm hh:nn", t, "09.12 20:43"},
      {"d/m/yyyy", early, "5.3.2024"},
      {"yy", early, "24"},
      {"hh:mm", early, "04:07"},  // "m" after an hour is the minute
      {"h:n:s", early, "4:7:0"},
      {"\"Klo\" t", early, "Klo 4:07"},
      {"'d' d", early, "d 5"},
      {"ddd", t, "la"},
      {"mmmm", at(2024, 6, 1), "kes\xe4kuu"},
      {"c", early, "5.3 4:07:00"},
      {"", early, "5.3 4:07:00"},
      {"zzz", early, "045"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_datetime(c.pattern, c.t), c.text) << c.pattern;
}

TEST(ProgramClock, RunsFromItsBaseOnTheTickCount) {
  ManualClock clock;
  clock.tick = 1000;
  clock.local = at(2024, 3, 5, 14, 7);
  ProgramClock pc(clock);
  // Before any SetDT the clock reads the local time it was built with.
  EXPECT_DOUBLE_EQ(pc.GetDT(), clock.local);  // starts from the local time

  pc.SetDT(at(2024, 3, 5, 12, 0));  // marketplace time at sign-in
  clock.advance_ms(90 * 60 * 1000);
  // After SetDT the clock is the base plus the ticks since then: 12:00 plus 90 minutes is 13:30.
  EXPECT_NEAR(pc.GetDT(), at(2024, 3, 5, 13, 30), one_ms / 100);
}

TEST(ProgramClock, SurvivesTheTickCounterWrap) {
  ManualClock clock;
  // 256 ticks below 2^32; adding 0x200 wraps to 0x100, and unsigned 32-bit subtraction still
  // yields 512 ms elapsed.
  clock.tick = 0xFFFFFF00u;
  ProgramClock pc(clock);
  const DateTime base = at(2024, 3, 5, 12, 0);
  pc.SetDT(base);
  clock.tick += 0x200;  // wraps to 0x100
  EXPECT_NEAR(pc.GetDT(), base + 0x200 * one_ms, one_ms / 100);
}

TEST(ApiTimes, TextDropsMillisecondsAndPads) {
  ApiTime api;
  // The 999 ms are dropped, not rounded; the year is not padded to four digits; "+0200" is the
  // offset until marketplace_utc_offset changes it.
  EXPECT_EQ(api.text(at(2024, 3, 5, 14, 7, 0, 999)), "2024-03-05T14:07:00+0200");
  EXPECT_EQ(api.text(at(987, 1, 2, 3, 4, 5)), "987-01-02T03:04:05+0200");
  api.marketplace_utc_offset = "+0300";
  EXPECT_EQ(api.text(at(2024, 12, 31, 23, 59, 59)), "2024-12-31T23:59:59+0300");
}

class ApiClock : public ::testing::Test {
 protected:
  // The ProgramClock is built after clock.local is set, because it takes its starting time at
  // construction.
  void SetUp() override {
    clock.local = at(2024, 3, 5, 14, 7, 30, 250);
    pc = std::make_unique<ProgramClock>(clock);
  }
  ManualClock clock;
  std::unique_ptr<ProgramClock> pc;
  ApiTime api;
};

// Arguments are seconds for the day, extra seconds, minute and hour: 5 Mar plus two days at 23:30,
// plus 3600 s, is 8 Mar 00:30.
TEST_F(ApiClock, MuutaAjaksi) {
  // Day index 0 at 23:59: today 23:59:00 plus the current milliseconds.
  EXPECT_EQ(format_datetime("yyyy-mm-dd hh:nn:ss.zzz", muuta_ajaksi(*pc, 0, 0, 59, 23)),
            "2024-03-05 23:59:00.250");
  // Day index 2 and a further hour.
  EXPECT_EQ(format_datetime("yyyy-mm-dd hh:nn:ss.zzz", muuta_ajaksi(*pc, 2 * 86400, 3600, 30, 23)),
            "2024-03-08 00:30:00.250");
}

// The last argument chooses the mode: 0 adds seconds to now (14:07:30 + 3600), 1 gives 14:09:00
// from now plus 90 s, and 2 sets 09:05 on the day after.
TEST_F(ApiClock, Apitime) {
  std::string out;
  apitime(*pc, api, 3600, 0, out, 0, 0, 0);
  EXPECT_EQ(out, "2024-03-05T15:07:30+0200");
  apitime(*pc, api, 0, 90, out, 0, 0, 1);
  EXPECT_EQ(out, "2024-03-05T14:09:00+0200");
  apitime(*pc, api, 86400, 0, out, 5, 9, 2);
  EXPECT_EQ(out, "2024-03-06T09:05:00+0200");
  // The text expected here is one minute past the clock's 14:07:30, with its milliseconds dropped.
  apinykyaika(*pc, api, out);
  EXPECT_EQ(out, "2024-03-05T14:08:30+0200");
}

// Expects the absolute difference in fractional days with any offset ignored, and -1 for a text
// that is too short, an impossible month or day (29 Feb 2023) or a non-digit.
TEST(ApiTimes, Apidaysbetween) {
  struct Case {
    const char *a, *b;
    double days;
  } cases[] = {
      {"2024-03-05T00:00:00+0200", "2024-03-05T12:00:00+0200", 0.5},
      {"2024-03-05T12:00:00+0200", "2024-03-05T00:00:00+0200", 0.5},
      {"2024-02-28T10:00:00+0200", "2024-03-13T10:00:00+0000", 14.0},  // offset ignored
      {"2024-03-05T00:00:00", "2024-03-05T00:00:01", 1.0 / 86400},
      {"2024-03-05", "2024-03-05T00:00:00", -1},           // too short
      {"2024-13-05T00:00:00", "2024-03-05T00:00:00", -1},  // no such month
      {"2023-02-29T00:00:00", "2024-03-05T00:00:00", -1},  // no such day
      {"2024-03-05T00:0x:00", "2024-03-05T00:00:00", -1},
  };
  for (const auto& c : cases) EXPECT_NEAR(apidaysbetween(c.a, c.b), c.days, 1e-9) << c.a;
}
