/*
 * Aggregates the master grid's closed deals into month or ISO-week bars and formats them for the
 * chart, its hints, its axis and a printable page. aggregate_sales turns each row's closing date
 * into a yyyymmdd day key and maps it, once per day, to a period index. It counts the deal into
 * that period's ChartBar, then walks the index range in order so periods without deals appear as
 * empty bars. The formatting functions read those bars: finnish_integer and finnish_euros group
 * digits, chart_state_names lists the three states in the order of the sent, paid and neither
 * counts, and chart_print_html puts an optional PNG above an HTML table.
 */
#include "sales/sales_chart.h"

#include <algorithm>
#include <map>

#include "util/datetime.h"
#include "util/helpers.h"

using namespace sales;

// Indexed by month minus one and used in hints; the axis uses the shorter forms below.
const char* const finnish_month_names[12] = {"tammikuu", "helmikuu",   "maaliskuu",   "huhtikuu",
                                             "toukokuu", "kes\xe4kuu", "hein\xe4kuu", "elokuu",
                                             "syyskuu",  "lokakuu",    "marraskuu",   "joulukuu"};

namespace {
// The short forms of the axis: the month name without "kuu".
const char* const short_month_names[12] = {"tammi", "helmi",   "maalis",   "huhti",
                                           "touko", "kes\xe4", "hein\xe4", "elo",
                                           "syys",  "loka",    "marras",   "joulu"};
// Separates digit groups, and in finnish_euros separates the amount from its trailing character.
const char* const nbsp = "\xa0";

int day_key(DateTime t) {
  const CalendarFields f = decode_datetime(t);
  // Packs a day into one sortable integer: month 3, day 5 of year Y give Y*10000 + 305.
  return f.year * 10000 + f.month * 100 + f.day;
}

// Inverse of day_key, splitting the key by division.
DateTime day_of_key(int key) { return encode_datetime({key / 10000, key / 100 % 100, key % 100}); }

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1..12; aggregate_sales checks the month before calling.
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// A price the grid holds as a number ("12.50", "0.00"); anything else is a deal without one.
bool priced(const std::string& price) {
  // Any nonzero amount is a price. A zero amount counts only when the text is zeros with at most
  // one point and at least one zero, so "0" and "0.00" are priced while "", "." and "0..0" are
  // not.
  if (cents_of(price) != 0) return true;
  return !price.empty() && price.find_first_not_of("0.") == std::string::npos &&
         price.find('0') != std::string::npos && price.find('.') == price.rfind('.');
}

// The period of a day: months counted from year 0, weeks as the day number of their Monday.
struct PeriodKey {
  // Months give y*12 + m - 1, and weeks give the Monday's DateTime, so consecutive weeks differ by
  // 7, which is the step aggregate_sales uses.
  long index;
  ChartBar bar;
};

PeriodKey month_period(int y, int m) {
  ChartBar b;
  b.year = y;
  b.number = m;
  b.from = y * 10000 + m * 100 + 1;
  // from and to are day keys covering the whole month, with February's end following the leap
  // rule.
  b.to = y * 10000 + m * 100 + days_in_month(y, m);
  return {static_cast<long>(y) * 12 + (m - 1), b};
}

PeriodKey week_period(DateTime monday) {
  ChartBar b;
  const CalendarFields f = decode_datetime(monday);
  // The bar's year is the ISO week year, which can differ from the Monday's calendar year around
  // the turn of a year.
  b.number = iso_week(f.year, f.month, f.day, b.year);
  b.from = day_key(monday);
  b.to = day_key(monday + 6);
  return {static_cast<long>(monday), b};
}

PeriodKey period_of(int key, ChartPeriod period) {
  if (period == ChartPeriod::Month) return month_period(key / 10000, key / 100 % 100);
  const DateTime d = day_of_key(key);
  // Steps back day_of_week minus one days, so a day whose day_of_week is 1 starts its own week.
  return week_period(d - (day_of_week(d) - 1));
}

PeriodKey period_at(long index, ChartPeriod period) {
  if (period == ChartPeriod::Month)
    return month_period(static_cast<int>(index / 12), index % 12 + 1);
  return week_period(static_cast<DateTime>(index));
}

std::string day_text(int key) {
  // Gives day and month without leading zeros and without a year: month 3, day 5 gives "5.3.".
  return std::to_string(key % 100) + "." + std::to_string(key / 100 % 100) + ".";
}
}  // namespace

int iso_week(int year, int month, int day, int& week_year) {
  const DateTime d = encode_datetime({year, month, day});
  // The week belongs to the year of its Thursday, day_of_week 4. The number counts whole weeks
  // from that year's 1 January, so a Thursday on 7 January gives 6/7 + 1 = 1 and one on 8 January
  // gives 7/7 + 1 = 2.
  const DateTime thursday = d - day_of_week(d) + 4;
  const CalendarFields t = decode_datetime(thursday);
  week_year = t.year;
  const DateTime first = encode_datetime({t.year, 1, 1});
  return static_cast<int>(thursday - first) / 7 + 1;
}

SalesChartData aggregate_sales(const Grid& master, const SalesFilter& filter, ChartPeriod period) {
  SalesChartData out;
  // Deals of one day share their period: the calendar is worked out once per day.
  std::map<int, long> period_of_day;
  std::map<long, ChartBar> bars;
  for (int r = 1; r < master.row_count(); ++r) {
    if (master.cell(Kohde, r).empty() || !passes_filter(master, r, filter)) continue;
    const int key = closing_date_key(master.cell(Sulkeutunut, r));
    const int m = key / 100 % 100, d = key % 100;
    // Skips keys that are not a real calendar day, such as a closing date that did not yield a
    // month and day.
    if (m < 1 || m > 12 || d < 1 || d > days_in_month(key / 10000, m)) continue;
    auto day = period_of_day.find(key);
    if (day == period_of_day.end()) {
      PeriodKey p = period_of(key, period);
      // A first-seen day of an already known period also reaches here; emplace then keeps the
      // existing bar and its counts.
      bars.emplace(p.index, p.bar);
      day = period_of_day.emplace(key, p.index).first;
    }
    ChartBar& b = bars[day->second];
    ++b.deals;
    const bool paid = mark_set(master.cell(Maksettu, r));
    const bool sent = mark_set(master.cell(Lahetetty, r));
    // Sent outranks paid, so each deal lands in exactly one of the three counts.
    if (sent)
      ++b.sent;
    else if (paid)
      ++b.paid;
    else
      ++b.neither;
    const std::string& price = master.cell(Hinta, r);
    if (priced(price))
      b.cents += cents_of(price);
    else
      ++b.unpriced;
  }
  // With no qualifying rows the result has no bars and zero totals and maxima.
  if (bars.empty()) return out;
  const long first = bars.begin()->first, last = bars.rbegin()->first;
  const long step = period == ChartPeriod::Month ? 1 : 7;
  // Walks every period from the first to the last; gaps get a fresh bar from period_at, so the
  // axis has no holes. Totals and maxima include those zero bars.
  for (long i = first; i <= last; i += step) {
    auto it = bars.find(i);
    out.bars.push_back(it != bars.end() ? it->second : period_at(i, period).bar);
    const ChartBar& b = out.bars.back();
    out.deals += b.deals;
    out.cents += b.cents;
    out.max_deals = std::max(out.max_deals, b.deals);
    out.max_cents = std::max(out.max_cents, b.cents);
  }
  return out;
}

std::string finnish_integer(std::int64_t n) {
  const bool negative = n < 0;
  const std::string digits = std::to_string(negative ? -n : n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit that starts a group of three counted from the right, so
    // 1234567 gives 1, 234 and 567 joined by nbsp.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += nbsp;
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

std::string finnish_euros(std::int64_t cents) {
  const bool negative = cents < 0;
  const std::int64_t a = negative ? -cents : cents;
  std::string c = std::to_string(a % 100);
  if (c.size() < 2) c = "0" + c;
  // Cents below 10 get a leading zero: -123405 gives "-1 234,05" followed by nbsp and the trailing
  // character.
  return (negative ? "-" : "") + finnish_integer(a / 100) + "," + c + nbsp + "\x80";
}

std::string chart_bar_label(const ChartBar& bar, ChartPeriod period, bool compact) {
  // compact drops the words and month names, leaving number/year for both periods.
  if (compact) return std::to_string(bar.number) + "/" + std::to_string(bar.year);
  if (period == ChartPeriod::Month)
    return std::string(short_month_names[bar.number - 1]) + " " + std::to_string(bar.year);
  return "vko " + std::to_string(bar.number) + "/" + std::to_string(bar.year);
}

std::vector<std::string> chart_state_names(bool sold) {
  // The order matches the sent, paid and neither counts used by chart_bar_hint and the print
  // table; sold changes only the wording.
  if (sold)
    return {"L\xe4hetetty", "Maksettu, ei l\xe4hetetty", "Ei maksettu eik\xe4 l\xe4hetetty"};
  return {"Saatu", "Maksettu, ei saatu", "Ei maksettu eik\xe4 saatu"};
}

std::string chart_bar_hint(const ChartBar& bar, ChartPeriod period, bool sold) {
  std::string out;
  // Weeks show their Monday-to-Sunday day range with the year of the last day.
  if (period == ChartPeriod::Month)
    out = finnish_month_names[bar.number - 1] + std::string(" ") + std::to_string(bar.year);
  else
    out = "viikko " + std::to_string(bar.number) + "/" + std::to_string(bar.year) + " (" +
          day_text(bar.from) + "\x96" + day_text(bar.to) + std::to_string(bar.to / 10000) + ")";
  out += ": " + finnish_integer(bar.deals) + " kpl, " + finnish_euros(bar.cents);
  // Unpriced deals are mentioned only when there are some.
  if (bar.unpriced > 0) out += " (" + finnish_integer(bar.unpriced) + " ilman hintaa)";
  const std::vector<std::string> names = chart_state_names(sold);
  const int counts[3] = {bar.sent, bar.paid, bar.neither};
  for (int i = 0; i < 3; ++i)
    out += "\r\n" + names[static_cast<std::size_t>(i)] + ": " + finnish_integer(counts[i]);
  return out;
}

std::vector<std::int64_t> chart_ticks(std::int64_t max, int wanted, std::int64_t min_step) {
  // At least one interval is required so that the step search can end.
  wanted = std::max(wanted, 1);
  std::int64_t step = 0;
  // Tries 1, 2 and 5 times each power of ten in rising order and keeps the first step that is at
  // least min_step and lets wanted steps reach max. For example, max 730, wanted 5 and min_step 1
  // give step 200.
  for (std::int64_t power = 1; step == 0; power *= 10)
    for (std::int64_t k : {1, 2, 5})
      if (step == 0 && power * k >= min_step && power * k * wanted >= max) step = power * k;
  std::vector<std::int64_t> ticks{0};
  // The do-while adds at least one tick beyond 0 even when max is 0. The last tick is the first
  // one at or above max, e.g. 0, 200, 400, 600, 800.
  do {
    ticks.push_back(ticks.back() + step);
  } while (ticks.back() < max);
  return ticks;
}

namespace {
std::string base64(const std::string& bytes) {
  static const char* const digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  // Each group of up to three bytes becomes four digits. A partial group of n bytes writes n + 1
  // digits and then pads with "=", so one byte gives two digits and "==".
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k)
      v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? digits[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}
}  // namespace

std::string chart_print_html(const std::string& title, const std::string& png,
                             const SalesChartData& data, ChartPeriod period, bool sold) {
  const std::vector<std::string> names = chart_state_names(sold);
  // The page is declared windows-1252 like the other texts in this file, and the title is escaped
  // in both places it appears.
  std::string out =
      "<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"text/html; "
      "charset=windows-1252\">\r\n<TITLE>" +
      html_escape(title) +
      "</TITLE>\r\n<STYLE>body{font-family:sans-serif}td,th{padding:2px 8px;border-bottom:1px "
      "solid "
      "#ccc;white-space:nowrap}td.n{text-align:right}table{border-collapse:collapse}</STYLE>\r\n</"
      "HEAD>\r\n"
      "<BODY>\r\n<H3>" +
      html_escape(title) + "</H3>\r\n";
  // The image is inlined as a base64 data address only when a PNG was given; otherwise the page
  // holds the table alone.
  if (!png.empty())
    out += "<IMG SRC=\"data:image/png;base64," + base64(png) + "\" STYLE=\"width:100%\">\r\n";
  out += "<TABLE>\r\n<TR><TH>" + std::string(period == ChartPeriod::Month ? "Kuukausi" : "Viikko") +
         "</TH><TH>Kpl</TH><TH>Summa</TH>";
  for (const std::string& n : names) out += "<TH>" + html_escape(n) + "</TH>";
  out += "</TR>\r\n";
  // One table row per bar, gap periods included, with the state counts in the order of the header.
  for (const ChartBar& b : data.bars) {
    out += "<TR><TD>" + html_escape(chart_bar_label(b, period)) + "</TD>";
    out += "<TD CLASS=\"n\">" + finnish_integer(b.deals) + "</TD>";
    out += "<TD CLASS=\"n\">" + finnish_euros(b.cents) + "</TD>";
    for (int v : {b.sent, b.paid, b.neither})
      out += "<TD CLASS=\"n\">" + finnish_integer(v) + "</TD>";
    out += "</TR>\r\n";
  }
  // The totals row leaves the three state columns empty.
  out += "<TR><TH>Yhteens\xe4</TH><TD CLASS=\"n\"><B>" + finnish_integer(data.deals) +
         "</B></TD><TD CLASS=\"n\"><B>" + finnish_euros(data.cents) +
         "</B></TD><TD></TD><TD></TD><TD></TD></TR>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
  return out;
}
