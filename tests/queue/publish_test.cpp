/*
 * Covers publishing listings from the listing grid: when each row is listed and closes under a
 * schedule, which form fields are sent for one row and in what order, the checks that marked rows
 * must pass before a run, the summary shown after it, the new item id read from a reply, and
 * finding a row after it has moved. Rows start from good_row, which passes every check, and each
 * case changes only a few cells. Times are measured against the ManualClock start held by TestApp.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/tform7.h"
#include "listing/list_files.h"
#include "listing/listing_row.h"
#include "queue/publish_run.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "test_paths.h"

namespace {
// The main window at Wednesday 15.3.2023 12:00:00 (ManualClock's start).
struct Publish : ::testing::Test {
  TestApp t;
  App& app() { return *t.app; }
  void plus(bool on) { app().form7().tuvoraplus.checked = on; }
};

using Pairs = std::vector<std::pair<std::string, std::string>>;
// The field names and values are paired by index, in the order they were added.
Pairs pairs(const FormFields& f) {
  Pairs out;
  for (std::size_t i = 0; i < f.kentat.size(); ++i) out.emplace_back(f.kentat[i], f.arvot[i]);
  return out;
}

// Each entry is (column, value) for row r.
void fill(Grid& g, int r, std::initializer_list<std::pair<int, const char*>> cells) {
  for (auto [c, v] : cells) g.set_cell(c, r, v);
}

// A row that passes every check: an auction of one piece.
void good_row(Grid& g, int r) {
  fill(g, r,
       {{col::Title, "Lamppu"},
        {col::Kpl, "1"},
        {col::OsastonId, "3"},
        {col::Tyyli, "1"},
        {col::Lahtohinta, "10"},
        {col::Korotus, "0.5"},
        {col::Kunto, "2"},
        {col::Postinumero, "33100"},
        {col::Ulkomaat, "0"},
        {col::Valitse, "x"}});
}
}  // namespace

// Worked numbers, where each row's list time is 12:01. In mode 1, positions 0 to 2 close 7 days on
// at +0, +30 and +60 s. In mode 0, 2.5 days from 12:01 is 00:01 on the 18th. A capped 20-day
// auction closes after 14 days, on the 29th, while an uncapped buy-now runs the full 20. In mode
// 2, the close is the chosen day at 18:00 plus 30 s per position. A start time moves the list time
// to the next day at 09:30.
TEST_F(Publish, TimesFollowTheModeTheStartAndTheCap) {
  struct Case {
    const char* name;
    Schedule s;
    const char* days;
    int position;
    bool capped;
    const char* list_time;
    const char* closing_time;
  };
  Schedule mode1;
  mode1.mode = 1;
  mode1.interval = 30;
  Schedule mode2;
  mode2.mode = 2;
  mode2.interval = 30;
  mode2.closing_day = 3;
  mode2.closing_hour = 18;
  Schedule later = mode1;  // starts tomorrow 09:30
  later.start_set = true;
  later.start_day = 1;
  later.start_hour = 9;
  later.start_minute = 30;
  Schedule later0 = later;
  later0.mode = 0;
  Schedule later2 = mode2;
  later2.start_set = true;
  later2.start_day = 1;
  later2.start_hour = 9;
  later2.start_minute = 30;
  // The days were chosen before midnight and the run goes on after it: the dates stay.
  const int today = static_cast<int>(std::floor(app().program_clock.GetDT()));
  Schedule mode2_yesterday = mode2;
  mode2_yesterday.today = today - 1;
  Schedule later2_yesterday = later2;
  later2_yesterday.today = today - 1;
  const Case cases[] = {
      {"mode 2 chosen yesterday", mode2_yesterday, "", 1, true, "2023-03-15T12:01:00+0200",
       "2023-03-17T18:00:30+0200"},
      {"start, mode 2 chosen yesterday", later2_yesterday, "", 2, true, "2023-03-15T09:30:00+0200",
       "2023-03-17T18:01:00+0200"},
      // Three rows of mode 1 with 7 days and 30 s between closings.
      {"mode 1, first", mode1, "7", 0, true, "2023-03-15T12:01:00+0200",
       "2023-03-22T12:01:00+0200"},
      {"mode 1, second", mode1, "7", 1, true, "2023-03-15T12:01:00+0200",
       "2023-03-22T12:01:30+0200"},
      {"mode 1, third", mode1, "7", 2, true, "2023-03-15T12:01:00+0200",
       "2023-03-22T12:02:00+0200"},
      // Each row's own time: no stagger without a start time.
      {"mode 0", Schedule{}, "2.5", 3, true, "2023-03-15T12:01:00+0200",
       "2023-03-18T00:01:00+0200"},
      {"auction of 20 days", Schedule{}, "20", 0, true, "2023-03-15T12:01:00+0200",
       "2023-03-29T12:01:00+0200"},
      {"buy-now of 20 days with the paid service", Schedule{}, "20", 0, false,
       "2023-03-15T12:01:00+0200", "2023-04-04T12:01:00+0200"},
      {"mode 2", mode2, "", 1, true, "2023-03-15T12:01:00+0200", "2023-03-18T18:00:30+0200"},
      {"start, mode 0", later0, "5", 2, true, "2023-03-16T09:30:00+0200",
       "2023-03-21T09:31:00+0200"},
      {"start, mode 1", later, "7", 1, true, "2023-03-16T09:30:00+0200",
       "2023-03-23T09:30:30+0200"},
      {"start, mode 2", later2, "", 2, true, "2023-03-16T09:30:00+0200",
       "2023-03-18T18:01:00+0200"},
      {"start, capped", later, "20", 0, true, "2023-03-16T09:30:00+0200",
       "2023-03-30T09:30:00+0200"},
  };
  for (const Case& c : cases) {
    // The arguments are schedule, days typed for the row, the row's place in the run, and whether
    // the duration is capped.
    const ListingTimes times = listing_times(app(), c.s, c.days, c.position, c.capped);
    EXPECT_EQ(times.list_time, c.list_time) << c.name;
    EXPECT_EQ(times.closing_time, c.closing_time) << c.name;
  }
}

TEST_F(Publish, FormFieldsInOrderAndByCondition) {
  Grid g(col::Count, 3);
  good_row(g, 1);
  fill(g, 1,
       {{col::Title, "P\xf6yt\xe4lamppu"},
        {col::Kuvaus, "Hyv\xe4"},
        {col::Kulut, ".9"},
        {col::Toimitusehdot, "Postitus"},
        {col::Maksuehdot, " "},
        {col::Maksutavat, "101001"},
        {col::Toimitustavat, "101"},
        {col::Minimifb, "5"},
        {col::Useauth, "1"},
        {col::Marginaalivero, "1"}});
  fill(g, 2,
       {{col::Title, "Sukat"},
        {col::Kpl, "4"},
        {col::OsastonId, "7"},
        {col::Tyyli, "3"},
        {col::OstaHeti, "25"},
        {col::Kunto, "0"},
        {col::Ulkomaat, "1"},
        {col::Maksuehdot, "Tilisiirto"},
        {col::Maksutavat, "000000"},
        {col::Minimifb, "1000"}});
  const ListingTimes times{"L", "C"};
  // Text is sent as UTF-8, and the description's ä becomes an HTML entity. ".9" becomes "0.9". A
  // blank payment term is left out. The 0/1 strings choose payment and delivery methods by
  // position.
  const Pairs auction_base{{"quantity", "1"},
                           {"saleMethod", "auction"},
                           {"startingPrice", "10"},
                           {"listTime", "L"},
                           {"closingTime", "C"},
                           {"atype", "2"},
                           {"title", "P\xc3\xb6yt\xc3\xa4lamppu"},
                           {"postalCode", "33100"},
                           {"categoryId", "3"},
                           {"description", "Hyv&auml;"},
                           {"deliveryPrice", "0.9"},
                           {"deliveryTerms", "Postitus"},
                           {"condition", "like-new"},
                           {"paymentMethods[]", "wire-transfer"},
                           {"paymentMethods[]", "cash"},
                           {"paymentMethods[]", "mobile-pay"},
                           {"deliveryMethods[]", "shipment"},
                           {"deliveryMethods[]", "pickup"},
                           {"offersAllowed", "0"}};
  FormFields f;
  listing_fields(f, g, 1, SellerServices{false, 0, true}, times);
  EXPECT_EQ(pairs(f), auction_base) << "private seller, no paid service: no republish";

  Pairs company = auction_base;
  // The company list is built by inserting into the private one at fixed places. The comparison is
  // by sequence, so field order counts.
  company.insert(company.begin() + 1, {"republish", "1"});
  company.insert(company.begin() + 3, {"minimumIncrease", "0.5"});
  company.insert(company.end() - 1, {"minimumFeedback", "5"});
  company.insert(company.end() - 1, {"identificationRequired", "1"});
  company.push_back({"vat", "24"});
  company.push_back({"marginalTax", "1"});
  f.clear();
  listing_fields(f, g, 1, SellerServices{true, 1, true}, times);
  EXPECT_EQ(pairs(f), company);

  f.clear();
  // Row 2 sends isLocationAbroad in place of postalCode. Condition 0 sends no condition. All-zero
  // payment flags send no methods. Its feedback demand of 1000 is not sent.
  listing_fields(f, g, 2, SellerServices{true, 0, false}, times);
  EXPECT_EQ(pairs(f), (Pairs{{"quantity", "4"},
                             {"saleMethod", "buy-now"},
                             {"buyNowPrice", "25"},
                             {"listTime", "L"},
                             {"closingTime", "C"},
                             {"atype", "2"},
                             {"title", "Sukat"},
                             {"isLocationAbroad", "1"},
                             {"categoryId", "7"},
                             {"description", ""},
                             {"paymentTerms", "Tilisiirto"},
                             {"offersAllowed", "1"}}));
}

TEST(PublishCheck, FirstFailingTestNamesItsRow) {
  struct Case {
    std::initializer_list<std::pair<int, const char*>> cells;
    bool plus;
    std::string message;  // begins with
  };
  const Case cases[] = {
      {{{col::Tyyli, "2"}}, true, "Kauppatapa \"Tarjoa tai ostaheti\" ei ole en\xe4\xe4"},
      {{{col::Kpl, "3"}, {col::Tyyli, "3"}, {col::OstaHeti, "5"}},
       false,
       "Monentuotteen ostaheti kuuluu tuvoraplus palveluun, rivi: 3\r\r"},
      {{{col::Kunto, ""}}, true, "Kuntoluokitus puuttuu, rivi: 3\r\r"},
      {{{col::Tyyli, ""}}, true, "Kauppatapa puuttuu, rivi: 3"},
      {{{col::Postinumero, "1234"}}, true, "Postinumero puuttuu, rivi: 3"},
      {{{col::Postinumero, "00000"}}, true, "Postinumero puuttuu, rivi: 3"},
      {{{col::Postinumero, ""}, {col::Ulkomaat, "1"}}, true, ""},
      {{{col::Kpl, "2"}}, true, "Kappalem\xe4\xe4r\xe4 voi olla vain 1, rivi: 3"},
      {{{col::Korotus, "0"}}, true, "Minimikorotus, rivi: 3"},
      {{{col::Lahtohinta, "x"}}, true, "L\xe4ht\xf6hinta, rivi: 3"},
      {{{col::Tyyli, "3"}, {col::OstaHeti, "0.001"}}, true, "Ostaheti hinta, rivi: 3"},
      {{{col::Tyyli, "3"}, {col::OstaHeti, "5"}, {col::Korotus, ""}}, true, ""},
  };
  for (const Case& c : cases) {
    Grid g(col::Count, 4);
    good_row(g, 1);
    good_row(g, 2);
    g.set_cell(col::Valitse, 2, "");
    // Row 2 would fail, but it is unmarked, so every message must name row 3.
    g.set_cell(col::Tyyli, 2, "2");  // not marked: never checked
    good_row(g, 3);
    fill(g, 3, c.cells);
    // An empty string means every marked row passed. Otherwise only the message's beginning is
    // compared.
    const std::string got = tarkista_arvot(g, c.plus);
    EXPECT_EQ(got.substr(0, c.message.size()), c.message) << got;
    EXPECT_EQ(got.empty(), c.message.empty()) << got;
  }
}

TEST(PublishCheck, WithoutThePaidServicePassingRowsLoseItsDemands) {
  Grid g(col::Count, 3);
  good_row(g, 1);
  fill(g, 1, {{col::Minimifb, "10"}, {col::Useauth, "1"}});
  good_row(g, 2);
  EXPECT_EQ(tarkista_arvot(g, false), "");
  // Without the paid service, a passing row's feedback demand is cleared and an identification
  // demand of 1 becomes 0.
  EXPECT_EQ(g.cell(col::Minimifb, 1), "");
  EXPECT_EQ(g.cell(col::Useauth, 1), "0");
  EXPECT_EQ(g.cell(col::Useauth, 2), "");  // an empty demand stays empty
}

TEST(PublishSummary, CountsTimeAndAverage) {
  // Elapsed time shows whole seconds, so 10999 ms is 10s, and the average is 10 / 3 = 3.33s. In
  // the next case, 8 / 2 prints as 4s without decimals. With nothing published, the average line
  // is left out.
  EXPECT_EQ(naytatulokset_text(3, 1, 10999),
            "Ilmoitettuja: 3\r\n\r\nVirheit\xe4: 1\r\n\r\nKulunut aika: 10s\r\n\r\n"
            "Keskim\xe4\xe4rin: 3.33s");
  EXPECT_EQ(naytatulokset_text(2, 0, 8000),
            "Ilmoitettuja: 2\r\n\r\nVirheit\xe4: 0\r\n\r\nKulunut aika: 8s\r\n\r\n"
            "Keskim\xe4\xe4rin: 4s");
  EXPECT_EQ(naytatulokset_text(0, 5, 900),
            "Ilmoitettuja: 0\r\n\r\nVirheit\xe4: 5\r\n\r\nKulunut aika: 0s");
}

TEST(PublishAnswers, NewIdFromTheSelfLink) {
  // The id is the number after "items/" in the href, found even when the slashes are JSON-escaped.
  // Text without a link gives an empty id.
  EXPECT_EQ(
      new_item_id(R"({"links":[{"rel":"self","href":"http://h/tuvora/api/1.1/items/50000123"}]})"),
      "50000123");
  EXPECT_EQ(new_item_id(R"({"href":"https:\/\/x\/items\/123456789","id":1})"), "123456789");
  EXPECT_EQ(new_item_id("no link"), "");
}

TEST_F(Publish, RowsAreFoundAgainAfterTheyMoved) {
  Grid g(col::Count, 4);
  good_row(g, 1);
  good_row(g, 2);
  g.set_cell(col::Title, 2, "Toinen");
  // The reference finds row 2's content at row 3 after the move. Once rows are cut to 3, that row
  // is gone and locate gives -1.
  RowRef ref(g, 2);
  g.move_row(2, 3);
  EXPECT_EQ(ref.locate(g), 3);
  g.set_row_count(3);
  EXPECT_EQ(ref.locate(g), -1);
}

// The example list a new user opens first: its marked rows publish without the paid
// service, and rows in the other states stay to show their colours.
TEST(PublishCheck, TheExampleListsMarkedRowsPassWithoutThePaidService) {
  Grid g(col::Count, 2);
  // The example list that ships with the sources is loaded into a grid set up as the program sets
  // one up.
  setup_listing_grid(g);
  std::string error;
  ASSERT_TRUE(SimplLoadFromFile(g, VORKALO_SOURCE_DIR "/data/examples/esimerkkilista.vki", error))
      << error;
  int marked = 0;
  std::set<std::string> states;
  for (int r = 1; r < g.row_count(); ++r) {
    if (g.cell(col::Valitse, r) == "x") ++marked;
    states.insert(g.cell(col::Tila, r));
  }
  EXPECT_GE(marked, 3);
  // At least three marked rows pass without the paid service, and rows in every listed state are
  // present to show their colours.
  EXPECT_EQ(tarkista_arvot(g, false), "");
  for (const char* state : {"OK", "Virhe!", "Osasto virhe!", "Kuva virhe!"})
    EXPECT_TRUE(states.count(state)) << state;
}
