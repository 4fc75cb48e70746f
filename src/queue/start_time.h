#pragma once
// Start times and open times: the pure rules behind the main window's start-time controls
// (the day lists, the field normalisation, the open-time clamps).
#include <string>
#include <vector>

#include "util/datetime.h"

class App;

// Number of items in the day lists: today and 120 days ahead.
constexpr int day_list_count = 121;
// Open-time limits in days.
constexpr double min_open_days = 0.1;
constexpr double max_open_days = 120;
constexpr double max_open_days_basic = 14;  // without the paid service, and for auctions

// The 121 day-list items from `today` on: weekday name, two blanks, "d.m".
std::vector<std::string> day_list_items(DateTime today);

// Leave-field normalisation of the hour and minute fields ("07", "00" ...): values below
// 10 get a leading zero, negatives and non-numbers become "00", values above `max` become
// `max`. Other texts stay as typed.
std::string normalise_time_field(const std::string& text, int max);
// The closing interval in seconds: "01" for 0, "20" for negatives and non-numbers, "999"
// for 1000 and more, a leading zero below 10.
std::string normalise_interval(const std::string& text);
// Clamps an open time in days: below 0.1 -> "0.1", above 120 -> "120", above 14 without
// the paid service -> "14", a non-number -> `fallback`. Every test reads the value of the
// text as given.
std::string clamp_open_days(const std::string& text, bool plus, const char* fallback);
// Days with the pattern "0.####": at most four decimals, no trailing zeros.
std::string format_open_days(double days);

// The settings window's "tuvoraplus" check box (the marketplace's paid service).
bool tuvoraplus_checked(App& app);
