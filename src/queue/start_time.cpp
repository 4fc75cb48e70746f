/*
 * Builds the day-list texts and normalises typed field texts. Each function reads the number once
 * and applies its tests in order, so a later matching test overrides an earlier one.
 */
#include "queue/start_time.h"

#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "app/tform7.h"
#include "util/helpers.h"

std::vector<std::string> day_list_items(DateTime today) {
  std::vector<std::string> items;
  items.reserve(day_list_count);
  for (int k = 0; k < day_list_count; ++k) {
    DateTime d = today + k;
    items.push_back(std::string(weekday_names[day_of_week(d) - 1]) + "  " +
                    format_datetime("d.m", d));
  }
  return items;
}

std::string normalise_time_field(const std::string& text, int max) {
  int v = kokonaisluvuksi(text);
  std::string out = text;
  if (v < 10) out = "0" + std::to_string(v);
  if (v < 0) out = "00";
  if (v > max) out = std::to_string(max);
  return out;
}

std::string normalise_interval(const std::string& text) {
  int v = kokonaisluvuksi(text);
  std::string out = text;
  if (v < 10) out = "0" + std::to_string(v);
  // The order decides the result: 0 gives "00" and then "01", while -3 gives "0-3", then "01", and
  // finally "20".
  if (v <= 0) out = "01";
  if (v < 0) out = "20";
  if (v >= 1000) out = "999";
  return out;
}

std::string clamp_open_days(const std::string& text, bool plus, const char* fallback) {
  double v = desimaaliluvuksi(text);
  std::string out = text;
  if (v < min_open_days) out = "0.1";
  if (v > max_open_days) out = "120";
  if (v > max_open_days_basic && !plus) out = "14";
  // Negatives also end here: -1 first becomes "0.1", then the fallback replaces it. A NaN fails
  // every comparison above and reaches only this test.
  if (!(v >= 0)) out = fallback;
  return out;
}

std::string format_open_days(double days) {
  char buf[64];
  // Rounds to four decimals, then strips trailing zeros and the point: 3.0 gives "3.0000", then
  // "3". A tiny negative gives "-0.0000", which ends as "0".
  std::snprintf(buf, sizeof buf, "%.4f", std::round(days * 10000) / 10000);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

bool tuvoraplus_checked(App& app) { return app.form7().tuvoraplus.checked; }
