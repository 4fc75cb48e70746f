#pragma once
// The figures of the deals chart: the deals of the master grid that pass the window's
// filter, gathered per calendar month or per ISO week of their closing date, with their
// count, their sum in cents and how many are sent, paid only, or neither. Texts are
// Windows-1252 and in Finnish number format.
#include <cstdint>
#include <string>
#include <vector>

#include "sales/sales_rows.h"
#include "util/controls.h"
#include "util/grid.h"

enum class ChartPeriod { Month = 0, Week = 1 };

struct ChartBar {
  int year = 0;    // the calendar year; for weeks the ISO week's year
  int number = 0;  // month 1..12 or ISO week 1..53
  int from = 0;    // first and last day of the period, yyyymmdd
  int to = 0;
  int deals = 0;
  int sent = 0;      // sent (received in bought mode), paid or not
  int paid = 0;      // paid and not yet sent
  int neither = 0;   // neither paid nor sent
  int unpriced = 0;  // deals whose price is not a number; not in the sum
  std::int64_t cents = 0;
  bool operator==(const ChartBar&) const = default;
};

struct SalesChartData {
  // From the first period with deals to the last, empty periods between them included.
  std::vector<ChartBar> bars;
  int deals = 0;
  std::int64_t cents = 0;
  int max_deals = 0;
  std::int64_t max_cents = 0;
  bool operator==(const SalesChartData&) const = default;
};

// The ISO week (Monday first; week 1 holds the year's first Thursday) of a day; `week_year`
// gets the year the week belongs to, which differs from the day's year around New Year.
int iso_week(int year, int month, int day, int& week_year);

// Every master row with an item number that passes the filter, by its closing date.
SalesChartData aggregate_sales(const Grid& master, const SalesFilter& filter, ChartPeriod period);

// Finnish number format: a no-break space between thousands, a comma before decimals.
std::string finnish_integer(std::int64_t n);
// Cents as "1 234,50 €".
std::string finnish_euros(std::int64_t cents);

// Month names as Finnish calendars write them, lower case: "tammikuu" ... "joulukuu".
extern const char* const finnish_month_names[12];

// The bar's label under the axis: "touko 2026", "vko 53/2026"; compact, for many bars side
// by side: "5/2026", "53/2026".
std::string chart_bar_label(const ChartBar& bar, ChartPeriod period, bool compact = false);
// The bar's figures for its hint: the period in full, the count, the sum and the states.
std::string chart_bar_hint(const ChartBar& bar, ChartPeriod period, bool sold);
// The names of the three stacked states: sent, paid, neither.
std::vector<std::string> chart_state_names(bool sold);

// Ticks for a value axis from 0 up to at least `max`: about `wanted` steps of 1, 2 or 5
// times a power of ten (at least `min_step`). The last tick is the axis' top.
std::vector<std::int64_t> chart_ticks(std::int64_t max, int wanted, std::int64_t min_step);

// The printed page: a heading, the chart's picture (PNG bytes) and its figures as a table.
std::string chart_print_html(const std::string& title, const std::string& png,
                             const SalesChartData& data, ChartPeriod period, bool sold);

// The chart window of the sold and bought window: its controls and what it shows.
struct SalesChartPanel {
  bool visible = false;
  std::string caption;
  RadioGroup jakso;  // "Kuukausittain", "Viikoittain"
  Button kaikki;     // "Koko aika": back to the range before a bar was chosen
  Button tallenna;   // "Tallenna kuvana.."
  Button tulosta;    // "Tulosta.."
  Button sulje;      // "Sulje"
  std::string kaikki_hint, tallenna_hint, tulosta_hint;
  Label tiedot;  // the figures of the bar under the pointer, else the totals
  std::string title;
  SalesChartData data;
  ChartPeriod period = ChartPeriod::Month;
  bool sold = true;
  int revision = 0;   // raised whenever data, period or mode change: the view redraws
  int selected = -1;  // the bar the grid is narrowed to
  int hovered = -1;
  // A chosen bar narrows the window's date range; the chart still shows the range before.
  bool narrowed = false;
  SalesFilter before;
  int narrowed_from = 0, narrowed_to = 0;
};
