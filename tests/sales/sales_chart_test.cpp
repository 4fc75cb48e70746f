/*
 * Tests the sales chart. It covers ISO week numbering and the grouping of the master grid's deals
 * into month or week bars with integer cent totals and sent, paid and neither counts. It also
 * covers Finnish amount and label text, axis ticks, and the chart inside the sales window.
 * master_of writes one deal per grid row from row 1, and bars_text flattens an aggregate into one
 * comparable string. The window fixture loads four deals, sets the date range, applies the filter
 * and opens the chart before each test. The tests then click bars, switch period and mode, and
 * save or print a picture.
 */
#include "sales/sales_chart.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "html/tform6.h"
#include "sales/tform8.h"
#include "test_app.h"
#include "util/files.h"

using namespace sales;

namespace {
// The defaults make a deal neither paid nor sent and give it one fixed item number; each case
// overrides only what it needs.
struct Deal {
  const char* closing;
  const char* price;
  const char* paid = "";
  const char* sent = "";
  const char* number = "50000001";
};

// Row 0 stays for headers, and every deal gets the same name and buyer, so only date, price, marks
// and number vary between rows.
Grid master_of(const std::vector<Deal>& deals) {
  Grid g(Count, static_cast<int>(deals.size()) + 1);
  int r = 1;
  for (const Deal& d : deals) {
    g.set_cell(Kohde, r, d.number);
    g.set_cell(Nimi, r, "Kohde");
    g.set_cell(Sulkeutunut, r, d.closing);
    g.set_cell(Hinta, r, d.price);
    g.set_cell(Maksettu, r, d.paid);
    g.set_cell(Lahetetty, r, d.sent);
    g.set_cell(Tunnus, r, "ostaja/1");
    ++r;
  }
  return g;
}

// One bar as "label deals cents sent/paid/neither unpriced".
std::string bars_text(const SalesChartData& d, ChartPeriod p) {
  std::string s;
  for (const ChartBar& b : d.bars)
    s += chart_bar_label(b, p) + " " + std::to_string(b.deals) + " " + std::to_string(b.cents) +
         " " + std::to_string(b.sent) + "/" + std::to_string(b.paid) + "/" +
         std::to_string(b.neither) + " " + std::to_string(b.unpriced) + "; ";
  return s;
}
}  // namespace

// Each case pairs a date with its ISO week and the year that week belongs to, which can differ
// near New Year: 29.12.2025 is week 1 of 2026, and 3.1.2027 is week 53 of 2026.
TEST(SalesChart, IsoWeeks) {
  struct Case {
    int y, m, d, week, week_year;
  } cases[] = {
      {2026, 12, 31, 53, 2026}, {2027, 1, 3, 53, 2026},  {2027, 1, 4, 1, 2027},
      {2025, 12, 29, 1, 2026},  {2024, 12, 31, 1, 2025}, {2021, 1, 3, 53, 2020},
      {2023, 1, 1, 52, 2022},   {2026, 5, 14, 20, 2026},
  };
  for (const Case& c : cases) {
    int year = 0;
    // iso_week returns the week number and writes the week's year through its last argument.
    EXPECT_EQ(iso_week(c.y, c.m, c.d, year), c.week) << c.d << "." << c.m << "." << c.y;
    EXPECT_EQ(year, c.week_year) << c.d << "." << c.m << "." << c.y;
  }
}

TEST(SalesChart, Aggregation) {
  struct Case {
    const char* name;
    std::vector<Deal> deals;
    ChartPeriod period;
    // Positional show choice, start and end as yyyymmdd. {1, 20260301, 20260331} keeps unpaid
    // March deals only, so the paid 2.00 and the February and April deals drop, leaving one deal
    // of 400 cents.
    SalesFilter filter;
    // Expected bars_text output. For example, March deals of 0.10, 0.20 and 1234567.89 add as
    // integers to 10+20+123456789 = 123456819 cents.
    const char* bars;
  } cases[] = {
      {"a month border, by the closing date's day",
       {{"31.01.2026 23:59:59", "12.50"}, {"01.02.2026 00:00:00", "0.10"}},
       ChartPeriod::Month,
       {},
       "tammi 2026 1 1250 0/0/1 0; helmi 2026 1 10 0/0/1 0; "},
      {"week 53 holds the first days of the next year",
       {{"28.12.2026 10:00:00", "1.00"},
        {"03.01.2027 10:00:00", "2.00"},
        {"04.01.2027 10:00:00", "3.00"}},
       ChartPeriod::Week,
       {},
       "vko 53/2026 2 300 0/0/2 0; vko 1/2027 1 300 0/0/1 0; "},
      {"empty months between full ones are drawn empty",
       {{"15.11.2025 10:00:00", "1.00"}, {"02.02.2026 10:00:00", "2.00"}},
       ChartPeriod::Month,
       {},
       "marras 2025 1 100 0/0/1 0; joulu 2025 0 0 0/0/0 0; tammi 2026 0 0 0/0/0 0; "
       "helmi 2026 1 200 0/0/1 0; "},
      {"an empty week between two full ones",
       {{"05.01.2026 10:00:00", "1.00"}, {"19.01.2026 10:00:00", "1.00"}},
       ChartPeriod::Week,
       {},
       "vko 2/2026 1 100 0/0/1 0; vko 3/2026 0 0 0/0/0 0; vko 4/2026 1 100 0/0/1 0; "},
      {"deals without a price count but add nothing",
       {{"01.03.2026 10:00:00", ""},
        {"02.03.2026 10:00:00", "x"},
        {"03.03.2026 10:00:00", "0.00"},
        {"04.03.2026 10:00:00", "19.99"}},
       ChartPeriod::Month,
       {},
       "maalis 2026 4 1999 0/0/4 2; "},
      {"exact cents, no float drift",
       {{"01.03.2026 10:00:00", "0.10"},
        {"01.03.2026 11:00:00", "0.20"},
        {"01.03.2026 12:00:00", "1234567.89"}},
       ChartPeriod::Month,
       {},
       "maalis 2026 3 123456819 0/0/3 0; "},
      {"sent counts whether paid or not; paid only when not sent",
       {{"01.03.2026 10:00:00", "1.00", "2.3", "4.3"},
        {"01.03.2026 10:00:00", "1.00", "", "x"},
        {"01.03.2026 10:00:00", "1.00", "x", " "},
        {"01.03.2026 10:00:00", "1.00", " ", ""}},
       ChartPeriod::Month,
       {},
       "maalis 2026 4 400 2/1/1 0; "},
      {"the window's filter: unpaid only, and its date range",
       {{"28.02.2026 10:00:00", "1.00"},
        {"01.03.2026 10:00:00", "2.00", "x"},
        {"02.03.2026 10:00:00", "4.00"},
        {"01.04.2026 10:00:00", "8.00"}},
       ChartPeriod::Month,
       {1, 20260301, 20260331},
       "maalis 2026 1 400 0/0/1 0; "},
      {"rows without an item number or a readable date are left out",
       {{"01.03.2026 10:00:00", "1.00", "", "", ""},
        {"", "2.00"},
        {"32.03.2026 10:00:00", "4.00"},
        {"05.03.2026 10:00:00", "8.00"}},
       ChartPeriod::Month,
       {},
       "maalis 2026 1 800 0/0/1 0; "},
      {"nothing to draw", {}, ChartPeriod::Week, {}, ""},
  };
  for (const Case& c : cases) {
    // Empty filter braces let every dated deal with an item number through, as the default cases
    // show.
    const SalesChartData d = aggregate_sales(master_of(c.deals), c.filter, c.period);
    EXPECT_EQ(bars_text(d, c.period), c.bars) << c.name;
    int deals = 0;
    for (const ChartBar& b : d.bars) {
      // Each deal lands in exactly one of sent, paid or neither: a non-blank sent mark wins, a
      // paid mark counts only without it, and a blank space counts as no mark. Those cases give
      // 2/1/1 from four deals.
      EXPECT_EQ(b.sent + b.paid + b.neither, b.deals) << c.name;
      deals += b.deals;
    }
    EXPECT_EQ(d.deals, deals) << c.name;
  }
}

TEST(SalesChart, FinnishTexts) {
  // Amounts are whole cents: 123456789 becomes 1 234 567,89 with the separator byte between
  // thousands groups and a comma for decimals. Negatives keep a leading minus.
  EXPECT_EQ(finnish_euros(123456789),
            "1\xa0"
            "234\xa0"
            "567,89\xa0\x80");
  EXPECT_EQ(finnish_euros(5), "0,05\xa0\x80");
  EXPECT_EQ(finnish_euros(-100000),
            "-1\xa0"
            "000,00\xa0\x80");
  EXPECT_EQ(finnish_integer(999), "999");
  EXPECT_EQ(finnish_integer(1000),
            "1\xa0"
            "000");
  ChartBar week;
  week.year = 2026;
  week.number = 53;
  week.from = 20261228;
  week.to = 20270103;
  week.deals = 3;
  week.sent = 1;
  week.paid = 1;
  week.neither = 1;
  week.unpriced = 1;
  week.cents = 250050;
  // The week hint gives the week, the span from its from and to fields, count, amount and unpriced
  // count, then one line each for sent, paid-not-sent and neither.
  EXPECT_EQ(chart_bar_hint(week, ChartPeriod::Week, false),
            "viikko 53/2026 (28.12.\x96"
            "3.1.2027): 3 kpl, 2\xa0"
            "500,50\xa0\x80 (1 ilman hintaa)"
            "\r\nSaatu: 1\r\nMaksettu, ei saatu: 1\r\nEi maksettu eik\xe4 saatu: 1");
  ChartBar may;
  may.year = 2026;
  may.number = 5;
  // The short form (third argument true) drops the word before the number: 53/2026 here against
  // vko 53/2026 in the long form.
  EXPECT_EQ(chart_bar_label(week, ChartPeriod::Week, true), "53/2026");
  EXPECT_EQ(chart_bar_label(may, ChartPeriod::Month, true), "5/2026");
  // A bar with nothing in it still gets a full hint, with 0 kpl and 0,00.
  EXPECT_EQ(chart_bar_hint(may, ChartPeriod::Month, true).substr(0, 27),
            "toukokuu 2026: 0 kpl, 0,00\xa0");
}

TEST(SalesChart, Ticks) {
  using T = std::vector<std::int64_t>;
  EXPECT_EQ(chart_ticks(0, 5, 1), (T{0, 1}));
  // A maximum of 7 over five ticks steps by 2 up to 8, the first tick at or above the maximum.
  // 123456 with a minimum step of 100 steps by 50000, 3 with that minimum gets one step of 100,
  // and a zero maximum still gets one step.
  EXPECT_EQ(chart_ticks(7, 5, 1), (T{0, 2, 4, 6, 8}));
  EXPECT_EQ(chart_ticks(10, 5, 1), (T{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(chart_ticks(123456, 5, 100), (T{0, 50000, 100000, 150000}));
  EXPECT_EQ(chart_ticks(3, 5, 100), (T{0, 100}));
}

// The chart in the window: a bar narrows the grid to its period while the chart keeps
// every bar; the same bar, "Koko aika" or a date changed by hand widens it again.
class SalesChartWindow : public ::testing::Test {
 protected:
  TestApp t;
  TForm8& f() { return t.app->form8(); }
  // The four deals fall in December, January (two) and March, leaving February empty; the later
  // loop gives them distinct item numbers 50000001..50000004.
  void SetUp() override {
    const Deal deals[] = {{"30.12.2025 10:00:00", "5.00"},
                          {"10.01.2026 10:00:00", "12.50", "x"},
                          {"31.01.2026 22:00:00", "", "x", "x"},
                          {"02.03.2026 10:00:00", "1.00"}};
    Grid g = master_of({std::begin(deals), std::end(deals)});
    // sg is the master. apply_sales_filter builds the view sg2, which grid_rows counts, from the
    // date range set just before, and kaavioClick then draws the chart.
    f().sg = g;
    for (int r = 1; r < f().sg.row_count(); ++r)
      f().sg.set_cell(Kohde, r, std::to_string(50000000 + r));
    f().set_date_range_from_list();
    f().apply_sales_filter();
    f().kaavioClick();
  }
  // Counts only view rows holding an item number, since the view can keep blank rows.
  int grid_rows() {
    int n = 0;
    for (int r = 1; r < f().sg2.row_count(); ++r) n += !f().sg2.cell(Kohde, r).empty();
    return n;
  }
};

TEST_F(SalesChartWindow, BarNarrowsTheGridAndComesBack) {
  SalesChartPanel& c = f().chart;
  ASSERT_EQ(c.data.bars.size(), 4u);  // joulu, tammi, helmi (empty), maalis
  EXPECT_EQ(c.data.bars[2].deals, 0);
  EXPECT_FALSE(c.kaikki.enabled);
  // Bar 1 is January with two deals, only one of them priced: the grid shows both, while the label
  // counts and sums the 12.50 one.
  f().chartBarClick(1);
  EXPECT_EQ(grid_rows(), 2);
  EXPECT_EQ(f().Label5.caption, "1kpl yht. 12.50\x80");  // the grid counts priced deals
  EXPECT_EQ(c.data.bars.size(), 4u);
  EXPECT_EQ(c.selected, 1);
  EXPECT_TRUE(c.kaikki.enabled);
  EXPECT_EQ(c.tiedot.caption.substr(0, 13), "tammikuu 2026");
  // Another bar while narrowed; then the same bar again widens.
  f().chartBarClick(3);
  // The March bar holds one deal; switching bars needs no widening in between.
  EXPECT_EQ(grid_rows(), 1);
  EXPECT_EQ(c.selected, 3);
  f().chartBarClick(3);
  // A second click on the selected bar restores all four rows, sets selected back to -1 and
  // disables kaikki.
  EXPECT_EQ(grid_rows(), 4);
  EXPECT_EQ(c.selected, -1);
  EXPECT_FALSE(c.kaikki.enabled);

  // Weeks: week 1 of 2026 starts on 29.12.2025, in the range the lists reach.
  c.jakso.item_index = 1;
  f().chartJaksoClick();
  ASSERT_FALSE(c.data.bars.empty());
  EXPECT_EQ(chart_bar_label(c.data.bars[0], ChartPeriod::Week), "vko 1/2026");
  f().chartBarClick(0);
  EXPECT_EQ(grid_rows(), 1);
  // kaikki widens the grid just like a second click on the chosen bar.
  f().chartKaikkiClick();
  EXPECT_EQ(grid_rows(), 4);

  // A date changed by hand ends the choice: the chart follows the lists again.
  f().chartBarClick(0);
  f().ComboBox5.item_index = 9;  // to 10.01.2026
  f().ComboBox6.item_index = 0;
  f().upda();
  f().chart_update();
  EXPECT_FALSE(c.kaikki.enabled);
  EXPECT_EQ(c.selected, -1);
  // With the range ending 10.01.2026, only the December deal and the first January deal remain.
  EXPECT_EQ(c.data.deals, 2);
}

TEST_F(SalesChartWindow, FollowsTheShowFilterAndTheMode) {
  SalesChartPanel& c = f().chart;
  // Compares against the earlier revision rather than a fixed number, expecting it to grow when
  // the chart is rebuilt.
  const int revision = c.revision;
  f().ComboBox1.item_index = 1;  // unpaid only
  f().upda();
  f().chart_update();
  // Unpaid only keeps the December and March deals; both January deals carry a paid mark.
  EXPECT_EQ(c.data.deals, 2);
  EXPECT_GT(c.revision, revision);
  EXPECT_EQ(c.title, "Myydyt kohteet kuukausittain");
  f().hakutapa.item_index = 1;
  // A No is queued for the dialog raised by the mode change.
  t.dialogs.answers = {DialogResult::No};
  f().hakutapaChange();
  f().chart_update();
  EXPECT_EQ(c.title, "Ostetut kohteet kuukausittain");
  EXPECT_EQ(c.data.deals, 0);
  // Bought deals: the second mark is "received", and the chart says so.
  f().sg = master_of({{"03.03.2026 10:00:00", "7.00", "x", "x"}, {"04.03.2026 10:00:00", "2.00"}});
  f().set_date_range_from_list();
  f().apply_sales_filter();
  f().ComboBox1.item_index = 0;
  f().chart_update();
  f().chartBarHover(0);
  ASSERT_EQ(c.data.bars.size(), 1u);
  // The deal with both marks counts as sent, the unmarked one as neither, and the hover hint sums
  // 7.00 and 2.00 to 9,00.
  EXPECT_EQ(c.data.bars[0].sent, 1);
  EXPECT_EQ(c.data.bars[0].neither, 1);
  EXPECT_EQ(c.tiedot.caption,
            "maaliskuu 2026: 2 kpl, 9,00\xa0\x80\r\nSaatu: 1\r\nMaksettu, ei saatu: "
            "0\r\nEi maksettu eik\xe4 saatu: 1");
}

TEST_F(SalesChartWindow, SavesAndPrintsThePicture) {
  // The 17 picture bytes are passed in directly; saving writes them unchanged to the path the
  // queued file dialog returns.
  const std::string png("\x89PNG\r\n\x1a\n-picture-", 17);
  const std::string name = t.dir.folder() + "kaavio.png";
  t.dialogs.files = {{true, name, 1}};
  f().chartTallennaClick(png);
  std::string bytes;
  ASSERT_TRUE(read_file(name, bytes));
  EXPECT_EQ(bytes, png);
  EXPECT_EQ(t.dialogs.file_requests.back().default_ext, "png");
  // A folder that cannot be written gives the program's message.
  t.dialogs.files = {{true, t.dir.folder() + "puuttuu/kaavio.png", 1}};
  f().chartTallennaClick(png);
  EXPECT_EQ(t.dialogs.last(), "Tiedostoa " + t.dir.folder() + "puuttuu/kaavio.png ei voi luoda.");

  f().chartTulostaClick(png);
  // Printing switches form6 to print mode, disables this window and loads a page that embeds the
  // picture as base64 next to a table row per period.
  EXPECT_EQ(t.app->form6().mode, TForm6::Mode::Print);
  EXPECT_FALSE(f().enabled);
  ASSERT_FALSE(t.browser.loads.empty());
  const std::string& page = t.browser.loads.back().content;
  EXPECT_NE(page.find("<IMG SRC=\"data:image/png;base64,iVBORw0KGgotcGljdHVyZS0=\""),
            std::string::npos);
  // The printed January row counts both deals but sums only the priced 12.50.
  EXPECT_NE(page.find("<TD>tammi 2026</TD><TD CLASS=\"n\">2</TD><TD CLASS=\"n\">12,50\xa0\x80"),
            std::string::npos);
}
