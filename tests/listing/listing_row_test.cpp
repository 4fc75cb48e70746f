/*
 * Tests the listing-grid helpers: the column layout and headers from setup_listing_grid, splitting
 * and merging of semicolon-separated picture slots, counts of filled and marked rows, row
 * insertion and deletion, the once-per-cell edit memory, and per-row normalisation by
 * tarkista_taulukon_arvot. Each test builds its own Grid, mostly through listing_grid, so no state
 * is shared between tests. Row 0 is always the header row, and data rows start at 1.
 */
#include "listing/listing_row.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {
// The row count is set after setup_listing_grid, so it replaces the two rows the setup leaves. The
// default of 2 gives the header plus one data row.
Grid listing_grid(int rows = 2) {
  Grid g;
  setup_listing_grid(g);
  g.set_row_count(rows);
  return g;
}
}  // namespace

TEST(ListingRow, GridLayout) {
  // Starting from a 5x1 grid shows that setup_listing_grid sets the 34 columns and 2 rows itself,
  // whatever size the grid had before.
  Grid g(5, 1);
  setup_listing_grid(g);
  EXPECT_EQ(g.col_count(), 34);
  EXPECT_EQ(g.row_count(), 2);
  // Headers are compared byte for byte, so the escaped bytes must match the setup's strings
  // exactly.
  const std::pair<int, const char*> headers[] = {
      {col::Nro, "Nro"},
      {col::Title, "Kohteen nimi"},
      {col::OsastonId, "Osaston id"},
      {col::Lahtohinta, "L\xe4ht\xf6hinta"},
      {col::OstaHeti, "Osta heti"},
      {col::UusiId, "Uusi ID"},
      {col::Useauth, "useauth"},
      {col::Valitse, "Valitse"},
      {col::Tila, "Tila"},
  };
  for (const auto& [c, h] : headers) EXPECT_EQ(g.cell(c, 0), h) << c;
  // The loop below counts only positive widths as shown, so the -1 columns are hidden. Eleven of
  // the 34 columns are visible.
  const std::pair<int, int> widths[] = {
      {col::Nro, 30},      {col::Kohde, -1},  {col::Title, 325},     {col::Kpl, 22},
      {col::Osasto, 185},  {col::Kuvaus, -1}, {col::Lahtohinta, 55}, {col::Korotus, 42},
      {col::OstaHeti, 48}, {col::Kulut, 30},  {col::Image, 32},      {col::Imageurl, -1},
      {col::Valitse, 36},  {col::Tila, 55},
  };
  for (const auto& [c, w] : widths) EXPECT_EQ(g.col_width(c), w) << c;
  int shown = 0;
  for (int c = 0; c < col::Count; ++c) shown += g.col_width(c) > 0;
  EXPECT_EQ(shown, 11);
}

TEST(ListingRow, PictureSlots) {
  struct Case {
    std::string cell;
    PictureSlots slots;
    std::string merged;  // what the slots write back
  } cases[] = {
      {"a;;c", {"a", "", "c", "", ""}, "a;;c"},
      {"1;2;3;4;5;6", {"1", "2", "3", "4", "5"}, "1;2;3;4;5"},
      {"1;2;3;4;5", {"1", "2", "3", "4", "5"}, "1;2;3;4;5"},
      {"", {"", "", "", "", ""}, ""},
      {";;;;e", {"", "", "", "", "e"}, ";;;;e"},
      {"a;", {"a", "", "", "", ""}, "a"},
      {"C:\\k\\a.jpg;b.jpg", {"C:\\k\\a.jpg", "b.jpg", "", "", ""}, "C:\\k\\a.jpg;b.jpg"},
  };
  // Every cell splits into exactly five slots. "1;2;3;4;5;6" drops the sixth part, and merging
  // writes back only five. Merging keeps inner empty slots ("a;;c") but drops trailing ones, so
  // "a;" comes back as "a".
  for (const auto& c : cases) {
    EXPECT_EQ(split_slots(c.cell), c.slots) << c.cell;
    EXPECT_EQ(merge_slots(c.slots), c.merged) << c.cell;
  }
  // Only non-empty slots among the five count: "a;;c" gives 2, and the six-part cell gives 5.
  EXPECT_EQ(picture_count("a;;c"), 2);
  EXPECT_EQ(picture_count(""), 0);
  EXPECT_EQ(picture_count("1;2;3;4;5;6"), 5);

  PictureLists lists;
  lists.split_image("a.jpg;b.jpg");
  lists.split_url("http://x/1");
  EXPECT_EQ(lists.image[1], "b.jpg");
  EXPECT_EQ(lists.url[0], "http://x/1");
  lists.url[2] = "http://x/3";
  EXPECT_EQ(lists.merge_url(), "http://x/1;;http://x/3");
  EXPECT_EQ(lists.merge_image(), "a.jpg;b.jpg");
  EXPECT_EQ(lists.merge_id(), "");
}

// A data row counts as a listing if either Kohde or Title is filled. valittujakohteita counts only
// a lowercase "x" in data rows. Here that is rows 1 and 3; the header's "x" and row 2's "X" are
// not counted, so the result is 2.
TEST(ListingRow, CountsAndQueueState) {
  Grid g = listing_grid(4);
  EXPECT_FALSE(onkolistassakohteita(g));
  EXPECT_EQ(valittujakohteita(g, col::Valitse), 0);
  g.set_cell(col::Kohde, 1, "12345678");
  EXPECT_TRUE(onkolistassakohteita(g));
  g.set_cell(col::Kohde, 1, "");
  g.set_cell(col::Title, 1, "Tuoli");
  EXPECT_TRUE(onkolistassakohteita(g));
  g.set_cell(col::Valitse, 0, "x");  // the header row never counts
  g.set_cell(col::Valitse, 1, "x");
  g.set_cell(col::Valitse, 2, "X");
  g.set_cell(col::Valitse, 3, "x");
  EXPECT_EQ(valittujakohteita(g, col::Valitse), 2);

  // A grid with only the header row has no listing, even with the full column count.
  Grid empty(34, 1);  // no data row at all
  EXPECT_FALSE(onkolistassakohteita(empty));
}

namespace {
// Collects the Title of every data row and skips header row 0.
std::vector<std::string> titles(const Grid& g) {
  std::vector<std::string> out;
  for (int r = 1; r < g.row_count(); ++r) out.push_back(g.cell(col::Title, r));
  return out;
}
using Titles = std::vector<std::string>;
}  // namespace

// AddRow(g, r) duplicates row r next to itself. Row 1 gives t1,t1,t2,t3, and then the last row (4)
// gives a second t3.
TEST(ListingRow, AddRowCopiesTheRowBelowIt) {
  Grid g = listing_grid(4);
  for (int r = 1; r <= 3; ++r) g.set_cell(col::Title, r, "t" + std::to_string(r));
  AddRow(g, 1);
  EXPECT_EQ(titles(g), (Titles{"t1", "t1", "t2", "t3"}));
  AddRow(g, 4);  // after the last row
  EXPECT_EQ(titles(g), (Titles{"t1", "t1", "t2", "t3", "t3"}));
  // After two inserts the rows are 0..5, so 6 is out of range. Neither it nor -1 changes the row
  // count.
  AddRow(g, 6);  // no such row: nothing happens
  AddRow(g, -1);
  EXPECT_EQ(g.row_count(), 6);
  EXPECT_EQ(g.cell(col::Title, 0), "Kohteen nimi");
}

// DeleteRow ignores the header row 0 and any index past the last row (rows are 0..3 here).
TEST(ListingRow, DeleteRow) {
  Grid g = listing_grid(4);
  for (int r = 1; r <= 3; ++r) g.set_cell(col::Title, r, "t" + std::to_string(r));
  DeleteRow(g, 0);  // the header row stays
  DeleteRow(g, 4);  // past the end
  EXPECT_EQ(titles(g), (Titles{"t1", "t2", "t3"}));
  DeleteRow(g, 2);
  EXPECT_EQ(titles(g), (Titles{"t1", "t3"}));
  DeleteRow(g, 2);
  EXPECT_EQ(titles(g), (Titles{"t1"}));
  // The only listing: the grid keeps one empty data row.
  g.set_cell(col::Valitse, 1, "x");
  // When the only data row is deleted, every one of its cells, including the Valitse mark, is
  // blanked and the row stays. The grid keeps 2 rows and the header.
  DeleteRow(g, 1);
  EXPECT_EQ(g.row_count(), 2);
  for (int c = 0; c < col::Count; ++c) EXPECT_EQ(g.cell(c, 1), "") << c;
  EXPECT_EQ(g.cell(col::Title, 0), "Kohteen nimi");
}

// Shifted rows are moved, not copied: a long description keeps its storage wherever its
// row goes, so inserting or deleting among thousands of rows costs no text copying. Deleting
// every marked row in one pass gives what deleting them one by one gives.
TEST(ListingRow, RowsMoveWithoutCopyingTheirTexts) {
  // The 200-character descriptions are too long for a typical small-string buffer, so their data
  // pointer identifies their heap storage.
  Grid g = listing_grid(6);
  for (int r = 1; r <= 5; ++r) {
    g.set_cell(col::Title, r, "t" + std::to_string(r));
    g.set_cell(col::Kuvaus, r, std::string(200, static_cast<char>('a' + r)));
  }
  const char* fifth = g.cell(col::Kuvaus, 5).data();
  // AddRow(g, 2) pushes row 5 down to row 6, and DeleteRow(g, 1) brings it back to 5. The pointer
  // stays the same both times. Titles trace t1..t5, then t1,t2,t2,t3,t4,t5, then t2,t2,t3,t4,t5.
  AddRow(g, 2);
  EXPECT_EQ(g.cell(col::Kuvaus, 6).data(), fifth);
  DeleteRow(g, 1);
  EXPECT_EQ(g.cell(col::Kuvaus, 5).data(), fifth);
  EXPECT_EQ(titles(g), (Titles{"t2", "t2", "t3", "t4", "t5"}));

  // The mark sets cover scattered rows, one middle row, all rows, none, and only the last row.
  for (const std::vector<int>& marked :
       {std::vector<int>{1, 3, 5}, {2}, {1, 2, 3, 4, 5}, {}, {5}}) {
    Grid one_pass = listing_grid(6), by_rows = listing_grid(6);
    for (Grid* grid : {&one_pass, &by_rows})
      for (int r = 1; r <= 5; ++r) grid->set_cell(col::Title, r, "t" + std::to_string(r));
    for (int r : marked) {
      one_pass.set_cell(col::Valitse, r, "x");
      by_rows.set_cell(col::Valitse, r, "x");
    }
    const char* last = one_pass.cell(col::Title, 5).data();
    DeleteMarkedRows(one_pass, col::Valitse);
    // The reference deletes from the bottom up, so the indices of rows not yet visited do not
    // shift.
    for (int r = by_rows.row_count() - 1; r >= 1; --r)
      if (by_rows.cell(col::Valitse, r) == "x") DeleteRow(by_rows, r);
    EXPECT_EQ(titles(one_pass), titles(by_rows));
    EXPECT_EQ(one_pass.row_count(), by_rows.row_count());
    if (one_pass.cell(col::Title, one_pass.row_count() - 1) == "t5") {
      EXPECT_EQ(one_pass.cell(col::Title, one_pass.row_count() - 1).data(), last);
    }
  }
}

// start_edit records column, row and the cell's current text only while no edit is active. Later
// calls, even for the same cell, row or column, keep the first record "alku". clear ends the edit
// and empties the text.
TEST(ListingRow, EditMemoryRemembersOncePerCell) {
  Grid g = listing_grid(3);
  g.set_cell(col::Title, 1, "alku");
  EditMemory m;
  EXPECT_FALSE(m.active());
  m.start_edit(g, col::Title, 1);
  EXPECT_TRUE(m.active());
  g.set_cell(col::Title, 1, "muutettu");
  m.start_edit(g, col::Title, 1);  // the same cell again: the first text stays
  m.start_edit(g, col::Kpl, 1);    // same row
  m.start_edit(g, col::Title, 2);  // same column
  EXPECT_EQ(std::tie(m.col, m.row, m.text), std::make_tuple(col::Title, 1, std::string("alku")));
  m.clear();
  EXPECT_FALSE(m.active());
  EXPECT_EQ(m.text, "");
}

namespace {
// One data row with the given cells, normalised; optionally with the cell at `edited`
// being edited since it held `before`.
struct Cells : std::vector<std::pair<int, std::string>> {
  using vector::vector;
};

// Writes the cells into row 1 of a fresh two-row grid. It sets EditMemory fields directly rather
// than through start_edit, so the remembered text can differ from the cell. Then it runs
// tarkista_taulukon_arvot.
Grid normalised(const Cells& cells, int edited = -1, const std::string& before = {}) {
  Grid g = listing_grid(2);
  for (const auto& [c, v] : cells) g.set_cell(c, 1, v);
  EditMemory m;
  if (edited >= 0) {
    m.col = edited;
    m.row = 1;
    m.text = before;
  }
  tarkista_taulukon_arvot(g, m);
  return g;
}
const std::string title_ok = "Hieno tuoli";
}  // namespace

TEST(ListingRow, NormalisationOfOneRow) {
  // The rules the cases cover: auction style 1 forces Kpl 1 and clears OstaHeti, while buy-now
  // style 3 keeps Kpl and clears Lahtohinta and Korotus. Zero or non-numeric Kpl becomes 1. Kunto
  // outside 0..5, or empty, becomes 0. A decimal comma becomes a dot, and invalid or negative
  // prices become empty. Titles are cut to 60 characters. An edited cell holding an invalid value
  // gets its remembered text back unconverted ("4,90"). Memory of another cell protects nothing.
  struct Case {
    const char* what;
    Cells in;
    int edited;
    std::string before;
    Cells expected;
  } cases[] = {
      {"quantity on an auction row",
       {{col::Tyyli, "1"}, {col::Kpl, "3"}},
       -1,
       "",
       {{col::Kpl, "1"}}},
      {"quantity on a buy-now row",
       {{col::Tyyli, "3"}, {col::Kpl, "3"}},
       -1,
       "",
       {{col::Kpl, "3"}}},
      {"zero quantity", {{col::Tyyli, "3"}, {col::Kpl, "0"}}, -1, "", {{col::Kpl, "1"}}},
      {"non-number quantity", {{col::Tyyli, "3"}, {col::Kpl, "kaksi"}}, -1, "", {{col::Kpl, "1"}}},
      {"quantity being edited",
       {{col::Tyyli, "3"}, {col::Kpl, "-2"}},
       col::Kpl,
       "4",
       {{col::Kpl, "4"}}},
      {"empty quantity stays without a style", {{col::Kpl, ""}}, -1, "", {{col::Kpl, ""}}},
      {"style 7",
       {{col::Tyyli, "7"}, {col::Kpl, "5"}},
       -1,
       "",
       {{col::Tyyli, "1"}, {col::Kpl, "1"}}},
      {"style 2 gets quantity 1",
       {{col::Tyyli, "2"}, {col::Kpl, ""}},
       -1,
       "",
       {{col::Tyyli, "2"}, {col::Kpl, "1"}}},
      {"auction drops buy-now price",
       {{col::Tyyli, "1"}, {col::OstaHeti, "10"}, {col::Lahtohinta, "1"}},
       -1,
       "",
       {{col::OstaHeti, ""}, {col::Lahtohinta, "1"}}},
      {"buy-now drops start price and increase",
       {{col::Tyyli, "3"}, {col::OstaHeti, "10"}, {col::Lahtohinta, "1"}, {col::Korotus, "1"}},
       -1,
       "",
       {{col::OstaHeti, "10"}, {col::Lahtohinta, ""}, {col::Korotus, ""}}},
      {"style being edited",
       {{col::Tyyli, "9"}, {col::Kpl, "5"}, {col::Lahtohinta, "2"}},
       col::Tyyli,
       "3",
       {{col::Tyyli, "3"}, {col::Kpl, "1"}, {col::Lahtohinta, ""}}},
      {"condition out of range", {{col::Kunto, "6"}}, -1, "", {{col::Kunto, "0"}}},
      {"empty condition", {{col::Kunto, ""}}, -1, "", {{col::Kunto, "0"}}},
      {"condition being edited", {{col::Kunto, "x"}}, col::Kunto, "3", {{col::Kunto, "3"}}},
      {"condition 5", {{col::Kunto, "5"}}, -1, "", {{col::Kunto, "5"}}},
      {"delivery price with comma", {{col::Kulut, "2,50"}}, -1, "", {{col::Kulut, "2.50"}}},
      {"delivery price zero", {{col::Kulut, "0"}}, -1, "", {{col::Kulut, "0"}}},
      {"delivery price not a number", {{col::Kulut, "ilmainen"}}, -1, "", {{col::Kulut, ""}}},
      {"delivery price being edited",
       {{col::Kulut, "abc"}},
       col::Kulut,
       "4,90",
       {{col::Kulut, "4,90"}}},
      {"negative delivery price", {{col::Kulut, "-1"}}, -1, "", {{col::Kulut, ""}}},
      {"buy-now price zero", {{col::OstaHeti, "0"}}, -1, "", {{col::OstaHeti, ""}}},
      {"buy-now price with comma", {{col::OstaHeti, "12,5"}}, -1, "", {{col::OstaHeti, "12.5"}}},
      {"cleared buy-now price being edited",
       {{col::OstaHeti, ""}},
       col::OstaHeti,
       "20",
       {{col::OstaHeti, "20"}}},
      {"increase zero", {{col::Korotus, "0"}}, -1, "", {{col::Korotus, ""}}},
      {"start price zero", {{col::Lahtohinta, "0"}}, -1, "", {{col::Lahtohinta, "0"}}},
      {"start price two commas", {{col::Lahtohinta, "1,2,3"}}, -1, "", {{col::Lahtohinta, ""}}},
      {"start price negative being edited",
       {{col::Lahtohinta, "-5"}},
       col::Lahtohinta,
       "5",
       {{col::Lahtohinta, "5"}}},
      {"title of 70 characters",
       {{col::Title, std::string(70, 'a')}},
       -1,
       "",
       {{col::Title, std::string(60, 'a')}}},
      {"title of 60 characters",
       {{col::Title, std::string(60, 'b')}},
       -1,
       "",
       {{col::Title, std::string(60, 'b')}}},
      {"short title being edited",
       {{col::Title, "abc"}},
       col::Title,
       title_ok,
       {{col::Title, title_ok}}},
      {"short title not edited", {{col::Title, "abc"}}, -1, "", {{col::Title, "abc"}}},
      {"edit memory of another cell",
       {{col::Kulut, "abc"}},
       col::Kpl,
       "4",
       {{col::Kulut, ""}, {col::Kpl, ""}}},
  };
  for (const auto& c : cases) {
    Cells in = c.in;
    bool has_title = false;
    for (const auto& [col, v] : in) has_title |= col == col::Title;
    // Cases without their own title get title_ok, so every row has a valid title and only the
    // listed columns are checked.
    if (!has_title) in.push_back({col::Title, title_ok});
    const Grid g = normalised(in, c.edited, c.before);
    for (const auto& [column, want] : c.expected)
      EXPECT_EQ(g.cell(column, 1), want) << c.what << ", column " << column;
  }
}

// The return value counts marked data rows (rows 1 and 3 give 2). The edit memory restores "5,00"
// only in row 2. The same invalid "x" in rows 1 and 3 is cleared.
TEST(ListingRow, NormalisationCountsMarkedRowsAndRestoresOnlyTheEditedRow) {
  Grid g = listing_grid(4);
  for (int r = 1; r <= 3; ++r) {
    g.set_cell(col::Title, r, title_ok);
    g.set_cell(col::Kunto, r, "0");
    g.set_cell(col::Kulut, r, "x");
  }
  g.set_cell(col::Valitse, 1, "x");
  g.set_cell(col::Valitse, 3, "x");
  EditMemory m;
  g.set_cell(col::Kulut, 2, "5,00");
  m.start_edit(g, col::Kulut, 2);
  g.set_cell(col::Kulut, 2, "x");
  EXPECT_EQ(tarkista_taulukon_arvot(g, m), 2);
  EXPECT_EQ(g.cell(col::Kulut, 1), "");
  EXPECT_EQ(g.cell(col::Kulut, 2), "5,00");
  EXPECT_EQ(g.cell(col::Kulut, 3), "");
  EXPECT_EQ(g.cell(col::Title, 0), "Kohteen nimi");  // the header row is no listing
}

TEST(ListingRow, ProtectedStates) {
  // The cases show the match is case-sensitive and that leading or trailing spaces break it. "AU"
  // followed by a space and more text still counts.
  for (const char* s : {"OK", "Lukuvirhe", "AU", "AU 3"}) EXPECT_TRUE(is_protected_state(s)) << s;
  for (const char* s : {"", "ok", "Virhe!", "Osasto virhe!", "Kuva virhe!", " AU", "OK "})
    EXPECT_FALSE(is_protected_state(s)) << s;
}
