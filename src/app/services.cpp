/*
 * Holds the address check for Shell::open and the standard-library clock and random source; now()
 * turns local wall time into a day count with the time of day as its fraction.
 */
#include "app/services.h"

#include <chrono>
#include <ctime>
#include <thread>

bool shell_target_allowed(std::string_view target) {
  if (target.empty()) return false;
  // Any control character, line ends included, refuses the target.
  for (const char c : target)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  const auto scheme_end = target.find("://");
  if (scheme_end == std::string_view::npos) return target[0] == '/';
  std::string scheme(target.substr(0, scheme_end));
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const std::string_view rest = target.substr(scheme_end + 3);
  return (scheme == "http" || scheme == "https") && !rest.empty() && rest[0] != '/';
}

std::uint32_t SystemClock::tick_count() {
  using namespace std::chrono;
  // Truncation to 32 bits makes the counter wrap about every 49.7 days.
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

double SystemClock::now() {
  using namespace std::chrono;
  auto t = system_clock::now();
  std::time_t secs = system_clock::to_time_t(t);
  std::tm local{};
  localtime_r(&secs, &local);
  auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
  long days = 0;
  {
    // Civil-day count (proleptic Gregorian) of the local date.
    int y = local.tm_year + 1900, m = local.tm_mon + 1, d = local.tm_mday;
    // Traced for the epoch day itself: y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, so
    // days is 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    days = era * 146097 + static_cast<long>(doe) - 719468;  // days since 1970-01-01
  }
  const double day_fraction =
      (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ms / 1000.0) / 86400.0;
  return static_cast<double>(days + 25569) + day_fraction;  // 25569 = 1970-01-01
}

void SystemClock::sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void StdRandom::seed(std::uint32_t value) { engine_.seed(value); }

// A fresh distribution is built on each call; non-positive ranges give 0 without drawing.
int StdRandom::next(int range) {
  if (range <= 0) return 0;
  return static_cast<int>(std::uniform_int_distribution<int>(0, range - 1)(engine_));
}
