// Routines of the closed listings window: the page walk, visitor counts, closing times,
// price changes and the cache check.
#include "listings/closed_listings.h"

#include <gtest/gtest.h>

namespace {
// Sales pages as the marketplace joins them: each page its own object, listings in "items".
std::string pages(int first_id, int pages, int per_page) {
  // Page objects are appended with nothing between them, so the text is a run of separate JSON
  // objects rather than one array.
  std::string out;
  int id = first_id;
  for (int p = 0; p < pages; ++p) {
    out += "{\"links\":[{\"rel\":\"self\",\"href\":\"https://api/1.1/users/1/sales?page=" +
           std::to_string(p + 1) + "\"}],\"Items\":[";
    // Numbers go on from page to page, so two pages of 50 from 50000001 end at 50000100.
    for (int k = 0; k < per_page; ++k, ++id) {
      if (k) out += ",";
      out += "{\"links\":[{\"rel\":\"self\",\"href\":\"https://api/1.1/items/" +
             std::to_string(id) + "\"}],\"id\":" + std::to_string(id) +
             ",\"title\":\"T\",\"seller\":{\"links\":[{\"href\":\"/users/1\"}]}}";
    }
    out += "],\"paging\":{\"page\":" + std::to_string(p + 1) + "}}";
  }
  return out;
}
}  // namespace

TEST(ClosedListings, PageWalkSkipsIntoTheFirstPageAndStopsAtTheCount) {
  // In the third case an offset of 80 skips 80 % 50 = 30 listings, so reading starts at 50000031
  // and stops after the 70 that are left, short of the 100 asked.
  const std::string two = pages(50000001, 2, 50);
  struct Case {
    int offset, count;
    int first, n;
  } cases[] = {
      {0, 3, 50000001, 3},
      {30, 50, 50000031, 50},   // pages 1 and 2: 30 skipped, 50 read
      {80, 100, 50000031, 70},  // the skip is the offset within a page of what was given
      {0, 500, 50000001, 100},  // fewer listings than asked
  };
  for (const Case& c : cases) {
    const auto ids = closed_listing_ids(two, c.offset, c.count);
    // An assertion rather than an expectation, since front() and back() on an empty result would
    // be undefined.
    ASSERT_EQ(static_cast<int>(ids.size()), c.n) << c.offset << "/" << c.count;
    EXPECT_EQ(ids.front(), std::to_string(c.first));
    // The numbers run without gaps, so the size with the first and last number checks the whole
    // range.
    EXPECT_EQ(ids.back(), std::to_string(c.first + c.n - 1));
  }
}

TEST(ClosedListings, PageWalkPassesOverBrokenChunks) {
  // A chunk without a valid number still counts; a page that ends mid-text ends the walk.
  std::string text =
      "{\"items\":[{\"links\":[{\"href\":\"/items/123\"}]},{\"links\":[]},"
      "{\"links\":[{\"href\":\"/items/50000009\"}]},{\"links\":[{\"href\":\"/items/5000001";
  // A count of 3 is used up by the first three chunks, "/items/123" and the empty links among
  // them, so 50000009 is the only number returned.
  const auto ids = closed_listing_ids(text, 0, 3);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0], "50000009");
  // Empty text and a bare separator with unfinished links both give an empty list rather than
  // failing.
  EXPECT_TRUE(closed_listing_ids("", 0, 50).empty());
  EXPECT_TRUE(closed_listing_ids(",{\"links\":", 0, 50).empty());
}

TEST(ClosedListings, VisitorCountOfPage) {
  struct Case {
    const char* page;
    const char* count;
  } cases[] = {
      {"<p>Katselukerrat:\n\t<strong>17</strong></p>", "17"},
      {"<span class='v'>Katsottu <strong>kerran</strong></span>", "1"},
      {"<b>KATSOTTU</b> <strong>1 234</strong>", "1234"},
      {"<p>Hinta <strong>12</strong></p>", ""},
      {"katsottu", ""},
      {"katselukerrat <strong>9", "9"},
  };
  // The label is found in any letter case and the count is the following strong element's text:
  // spaces inside it are dropped ("1 234" gives 1234), the word "kerran" gives 1, a page without
  // the label or without a strong gives an empty count, and an unclosed strong still yields its
  // digits.
  for (const Case& c : cases) EXPECT_EQ(visitor_count_of_page(c.page), c.count) << c.page;
}

TEST(ClosedListings, ClosingCells) {
  struct Case {
    const char *listed, *closed;
    bool ok;
    const char *days, *cell;
  } cases[] = {
      {"2024-01-01T12:00:00+0200", "2024-01-08T12:00:00+0200", true, "7", "08.01 12:00"},
      {"2024-02-20T08:00:00", "2024-02-26T20:30:00", true, "6.52083333333333", "26.02 20:30"},
      {"2024-02-20T08:00:00", "2024-02-30T20:30:00", false, "", ""},
      {"", "2024-01-08T12:00:00", false, "", ""},
      {"2024-01-01T12:00:00", "2024-01-08", false, "", ""},
  };
  // Open days are the span between the stamps in days, written to 15 significant digits: 6 days
  // and 12.5 hours give 6 + 12.5/24 = 6.52083333333333. An impossible date (30 February), an empty
  // stamp or one without a time makes ok false and leaves both cells empty.
  for (const Case& c : cases) {
    const ClosingCells cells = closing_cells(c.listed, c.closed);
    EXPECT_EQ(cells.ok, c.ok) << c.closed;
    EXPECT_EQ(cells.open_days, c.days) << c.closed;
    EXPECT_EQ(cells.closed, c.cell) << c.closed;
  }
}

TEST(ClosedListings, PriceChange) {
  struct Case {
    double price, percent;
    int sign;
    double min, max;
    const char* result;
  } cases[] = {
      {19.90, 10, 1, -1, -1, "17.91"}, {19.90, 10, 1, -1, 1, "18.9"},
      {19.90, 10, -1, -1, 1, "20.9"},  {5.00, 1, 1, 0.5, -1, "4.5"},
      {5.00, 1, 1, 5, -1, "4.95"},     {12, 50, 1, -1, -1, "6"},
      {0.25, 10, 1, -1, -1, "0.22"},  // 22.5 cents: halves to even
  };
  // A bound of -1 is left off. 10% of 19.90 is 1.99, giving 17.91; a maximum of 1 caps the drop at
  // 1 (18.9) and sign -1 turns it into a rise (20.9). A minimum of 0.5 lifts the 0.05 drop of 5.00
  // to 0.5, while a minimum of 5 on 5.00 is not applied and the 1% drop stays. price_text drops
  // trailing zeros, so 12 halved is 6.
  for (const Case& c : cases)
    EXPECT_EQ(price_text(changed_price(c.price, c.percent, c.sign, c.min, c.max)), c.result)
        << c.price << " " << c.percent << " " << c.sign;
}

TEST(ClosedListings, SaleWord) {
  std::string title(58, 'a');
  // A title the word would make too long is left as it was and the call returns false.
  EXPECT_FALSE(add_sale_word(title, "ALE!"));
  EXPECT_EQ(title, std::string(58, 'a'));
  title = "Kirja ";
  EXPECT_TRUE(add_sale_word(title, "ALE!"));
  EXPECT_EQ(title, "Kirja ALE!");
  EXPECT_TRUE(add_sale_word(title, "ALE!"));  // already there
  EXPECT_EQ(title, "Kirja ALE!");
  title = "Kirja ale! ja ALE!";
  // Removal matches the exact letter case: the lower-case "ale!" stays, and the trailing "ALE!"
  // goes with the space before it.
  remove_sale_word(title, "ALE!");
  EXPECT_EQ(title, "Kirja ale! ja");
  title = "Kirja";
  remove_sale_word(title, "ALE!");
  EXPECT_EQ(title, "Kirja");
}

TEST(ClosedListings, CachedDocumentMustBeWhole) {
  // The title's string holds a brace, an escaped quote and a bracket that must not count toward
  // the object's nesting; the CRLF after the object is accepted.
  const std::string doc =
      "{\"links\":[{\"href\":\"https://api/1.1/items/50000001\"}],\"title\":\"a } \\\" ]\","
      "\"category\":{\"id\":1}}\r\n";
  EXPECT_TRUE(usable_cached_document(doc));
  // Cut in half, the object is left unclosed.
  EXPECT_FALSE(usable_cached_document(doc.substr(0, doc.size() / 2)));
  EXPECT_FALSE(usable_cached_document("{\"category\":1}"));               // no "/1.1"
  EXPECT_FALSE(usable_cached_document("{\"a\":\"/1.1\"}"));               // not an item
  EXPECT_FALSE(usable_cached_document(doc + "{\"category\":\"/1.1\"}"));  // two objects
  EXPECT_FALSE(usable_cached_document("<html>category /1.1</html>"));
}

TEST(ClosedListings, DefaultMinimumIncrease) {
  const std::pair<double, double> cases[] = {
      {0, 0.05},  {0.99, 0.05}, {1, 0.5},    {4.99, 0.5}, {5, 1},       {49.9, 1},
      {50, 2},    {99, 2},      {100, 5},    {499, 5},    {500, 10},    {999, 10},
      {1000, 20}, {2500, 50},   {5000, 100}, {9999, 100}, {10000, 500},
  };
  // Each step starts at its lower price inclusive: 4.99 still gives 0.5 while 5 gives 1, and at
  // 10000 the increase becomes 500.
  for (auto [price, increase] : cases) EXPECT_EQ(default_minimikorotus(price), increase) << price;
}
