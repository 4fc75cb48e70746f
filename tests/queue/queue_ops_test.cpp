// The main window's work on the queue: drawing, marking, rows, search and sort.
#include <gtest/gtest.h>

#include <map>

#include "app/app.h"
#include "editor/tform2.h"
#include "listing/sort_grid.h"
#include "queue/tform1.h"
#include "test_app.h"

namespace {
using MB = TForm1::MouseButton;

// Each test gets a fresh TestApp, and f and sg are references into it, so every test starts from
// the main window's own grid plus whatever fill or the test itself writes.
struct Queue : ::testing::Test {
  TestApp t;
  TForm1& f = t.app->form1();
  Grid& sg = f.sg;

  // Rows with the given titles and states ("" = new listing).
  void fill(const std::vector<std::pair<std::string, std::string>>& rows) {
    // Row 0 is the header, so n rows need n + 1. Every filled row gets style "1", which the
    // normalising test below treats as an auction row whose Kpl is forced to one.
    sg.set_row_count(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int r = static_cast<int>(i) + 1;
      sg.set_cell(col::Title, r, rows[i].first);
      sg.set_cell(col::Tila, r, rows[i].second);
      sg.set_cell(col::Tyyli, r, "1");
    }
  }
  // Reads rows 1 to the last row and skips the header, so the expected vectors list data rows
  // only.
  std::vector<std::string> column(int c) {
    std::vector<std::string> out;
    for (int r = 1; r < sg.row_count(); ++r) out.push_back(sg.cell(c, r));
    return out;
  }
};
}  // namespace

// Row 3 has an empty title, which is why its Nro cell stays blank. "a.jpg;;c.jpg" is drawn as 2,
// so the empty part between the semicolons is not counted. A Kunto of "0" is drawn blank, while
// "3" is shown as it is.
TEST_F(Queue, DrawingFollowsStateAndContent) {
  fill({{"Kirja", "OK"}, {"Lamppu", "Virhe!"}, {"", ""}});
  sg.set_cell(col::Image, 1, "a.jpg;;c.jpg");
  sg.set_cell(col::Kunto, 1, "0");
  sg.set_cell(col::Kunto, 2, "3");
  sg.set_cell(col::Valitse, 2, "x");
  sg.current_col = col::Title;
  sg.current_row = 2;

  // Row 0 takes the header colour and row 1 the plain row colour. Row 2, the current row, is
  // highlighted only in the current column: Kpl on the same row gets a different background.
  EXPECT_EQ(f.sgDrawCell(col::Title, 0).background, rgb(0xA2, 0xB3, 0xCB));
  EXPECT_EQ(f.sgDrawCell(col::Title, 1).background, rgb(0xEC, 0xF4, 0xFF));
  EXPECT_EQ(f.sgDrawCell(col::Title, 2).background, rgb(0xA6, 0xCA, 0xF0));  // current
  EXPECT_EQ(f.sgDrawCell(col::Kpl, 2).background, rgb(0xFE, 0xFE, 0xFE));
  EXPECT_EQ(f.sgDrawCell(col::Tila, 1).font_color, clGreen);
  EXPECT_EQ(f.sgDrawCell(col::Tila, 2).font_color, clRed);
  EXPECT_TRUE(f.sgDrawCell(col::Valitse, 2).bold);
  EXPECT_EQ(f.sgDrawCell(col::Valitse, 2).font_color, clGreen);
  EXPECT_EQ(f.sgDrawCell(col::Nro, 0).text, "Nro");
  EXPECT_EQ(f.sgDrawCell(col::Nro, 2).text, "2");
  EXPECT_EQ(f.sgDrawCell(col::Nro, 3).text, "");  // no title, no number
  EXPECT_EQ(f.sgDrawCell(col::Image, 0).text, "Kuvia");
  EXPECT_EQ(f.sgDrawCell(col::Image, 1).text, "2");
  EXPECT_EQ(f.sgDrawCell(col::Kunto, 1).text, "");
  EXPECT_EQ(f.sgDrawCell(col::Kunto, 2).text, "3");
}

// A left click on the Valitse header marks only titled rows with an empty state: "OK" and "AU1"
// are skipped, and the untitled row 4 is left blank. Once any row is marked, the next header click
// clears every mark instead.
TEST_F(Queue, HeaderMarksOrdinaryRowsThenUnmarksAll) {
  fill({{"Uusi", ""}, {"Julkaistu", "OK"}, {"Luettu", "AU1"}, {"", ""}});
  f.sgMouseDown(col::Valitse, 0, MB::Left, false);
  EXPECT_EQ(column(col::Valitse), (std::vector<std::string>{"x", "", "", ""}));
  sg.set_cell(col::Valitse, 2, "x");  // marked with the right button meanwhile
  f.sgMouseDown(col::Valitse, 0, MB::Left, false);
  EXPECT_EQ(column(col::Valitse), (std::vector<std::string>{"", "", "", ""}));
  // With the right button the header marks published rows too.
  f.sgMouseDown(col::Valitse, 0, MB::Right, false);
  // The right button marks every titled row whatever its state, and the untitled row 4 still stays
  // blank.
  EXPECT_EQ(column(col::Valitse), (std::vector<std::string>{"x", "x", "x", ""}));
}

// Row 1 (state OK) is refused on a left click with an explanation. Row 2's other non-empty state
// is refused silently, so exactly one dialog is counted.
TEST_F(Queue, PublishedRowNeedsRightButton) {
  fill({{"Julkaistu", "OK"}, {"Virheellinen", "Lukuvirhe"}});
  f.sgMouseDown(col::Valitse, 1, MB::Left, false);
  EXPECT_EQ(t.dialogs.last(),
            "Kun kohteen tila on OK, niin\r\n\r\nvoi valita hiiren oikealla napilla!");
  EXPECT_EQ(sg.cell(col::Valitse, 1), "");
  f.sgMouseDown(col::Valitse, 2, MB::Left, false);  // protected, but no explanation
  EXPECT_EQ(sg.cell(col::Valitse, 2), "");
  EXPECT_EQ(t.dialogs.shown.size(), 1u);
  f.sgMouseDown(col::Valitse, 1, MB::Right, false);
  EXPECT_EQ(sg.cell(col::Valitse, 1), "x");
  f.sgMouseDown(col::Valitse, 1, MB::Left, false);  // unmarking is always allowed
  EXPECT_EQ(sg.cell(col::Valitse, 1), "");
}

// The drag marks because row 1 was unmarked when pressed. Rows entered while the button is down
// follow the click rules, so the published row 2 and the untitled row 4 stay blank. Pressing on an
// already marked row, row 3, starts an unmarking drag instead.
TEST_F(Queue, DragMarksRowsAsThePointerMoves) {
  fill({{"Eka", ""}, {"Toka", "OK"}, {"Kolmas", ""}, {"", ""}});
  f.sgMouseDown(col::Valitse, 1, MB::Left, false);
  for (int r = 2; r <= 4; ++r) f.sgSelectCell(col::Valitse, r);
  f.sgMouseUp();
  EXPECT_EQ(column(col::Valitse), (std::vector<std::string>{"x", "", "x", ""}));
  f.sgSelectCell(col::Valitse, 1);  // no button held: selecting marks nothing
  sg.set_cell(col::Valitse, 2, "x");
  f.sgMouseDown(col::Valitse, 3, MB::Left, false);  // unmark drag
  f.sgSelectCell(col::Valitse, 2);
  EXPECT_EQ(column(col::Valitse), (std::vector<std::string>{"x", "", "", ""}));
}

// Shift-click marks the rows whose Sulkeutunut has the same date part as the clicked row, still
// under the button rule. With the left button, row 4 (state OK) is skipped although its closing
// time is empty too. From row 3, "05.03 12:00" and "05.03 18:00" match, so rows 3 and 5 are
// marked.
TEST_F(Queue, ShiftClickMarksTheSameClosingDay) {
  fill({{"A", ""}, {"B", ""}, {"C", ""}, {"D", "OK"}, {"E", ""}});
  sg.set_cell(col::Sulkeutunut, 3, "05.03 12:00");
  sg.set_cell(col::Sulkeutunut, 4, "");
  sg.set_cell(col::Sulkeutunut, 5, "05.03 18:00");
  f.sgMouseDown(col::Valitse, 1, MB::Left, true);  // new listings: empty closing time
  EXPECT_EQ(column(col::Valitse), (std::vector<std::string>{"x", "x", "", "", ""}));
  f.sgMouseDown(col::Valitse, 3, MB::Right, true);
  EXPECT_EQ(column(col::Valitse), (std::vector<std::string>{"x", "x", "x", "", "x"}));
}

// Kopioivalitut puts the marked rows A and B into RowClipboard. Liita inserts them after the
// current row 3 and moves the current row to the first pasted one, row 4.
TEST_F(Queue, PasteAfterCurrentRowAndIntoEmptyQueue) {
  fill({{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}});
  sg.set_cell(col::Valitse, 1, "x");
  sg.set_cell(col::Valitse, 2, "x");
  f.Kopioivalitut();
  sg.current_row = 3;
  f.Liita();
  EXPECT_EQ(column(col::Title), (std::vector<std::string>{"A", "B", "C", "A", "B", "D"}));
  EXPECT_EQ(sg.current_row, 4);
  EXPECT_TRUE(f.list_modified);

  // A second TestApp's grid receives the same clipboard. A row count of 3 means the header plus
  // exactly the two pasted rows, with A at row 1.
  TestApp other;
  TForm1& empty = other.app->form1();
  empty.RowClipboard = f.RowClipboard;
  empty.sg.current_row = 1;
  empty.Liita();
  ASSERT_EQ(empty.sg.row_count(), 3);
  EXPECT_EQ(empty.sg.cell(col::Title, 1), "A");
  EXPECT_EQ(empty.sg.cell(col::Title, 2), "B");
}

// With No as the answer, Ctrl+X shows the prompt naming the current row's title and keeps all
// three rows.
TEST_F(Queue, DeletingAsksAndOnlySingleDeleteMarksTheListChanged) {
  fill({{"A", ""}, {"B", ""}, {"C", ""}});
  sg.current_row = 2;
  t.dialogs.answers = {DialogResult::No};
  f.sgKeyDown(TForm1::GridKey::CtrlX);
  EXPECT_EQ(t.dialogs.last(), "Poista kohde listasta:\r\rB");
  EXPECT_EQ(column(col::Title).size(), 3u);
  EXPECT_TRUE(f.RowClipboard.empty());  // Ctrl+X never copies
  // The Delete key removes the current row B and sets list_modified, unlike the marked-rows delete
  // below.
  f.sgKeyDown(TForm1::GridKey::Delete);
  EXPECT_EQ(column(col::Title), (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(f.list_modified);

  f.list_modified = false;
  sg.set_cell(col::Valitse, 1, "x");
  sg.set_cell(col::Valitse, 2, "x");
  // Deleting both marked rows leaves one row with an empty title (row count 2), and list_modified
  // stays false.
  f.Poistavalitut();
  EXPECT_EQ(t.dialogs.last(), "Poistetaan listasta 2 kohdetta?");
  EXPECT_EQ(sg.row_count(), 2);
  EXPECT_EQ(sg.cell(col::Title, 1), "");
  EXPECT_FALSE(f.list_modified);
  // Nothing is marked any more, so only the notice is shown.
  f.Poistavalitut();
  EXPECT_EQ(t.dialogs.last(), "Yht\xe4\xe4n kohdetta ei ole valittu..");
}

// The first search lands on row 1 although the current row is 2. Matching ignores case, so
// "Sininen KIRJA" at row 3 is found next, and a failed Etsiseuraava keeps the current row.
TEST_F(Queue, SearchAsksThenContinues) {
  fill({{"Punainen kirja", ""}, {"Lamppu", ""}, {"Sininen KIRJA", ""}});
  sg.current_row = 2;
  t.dialogs.inputs = {"Kirja"};
  f.sgKeyDown(TForm1::GridKey::F3);  // no earlier word: asks
  EXPECT_EQ(t.dialogs.last(), "Etsi..|Anna hakusana?");
  EXPECT_EQ(sg.current_row, 1);
  f.Etsiseuraava();
  EXPECT_EQ(sg.current_row, 3);
  f.Etsiseuraava();
  EXPECT_EQ(t.dialogs.last(), "Ei l\xf6ytynyt!");
  EXPECT_EQ(sg.current_row, 3);
  t.dialogs.inputs = {"\x1b"};  // Cancel does nothing
  f.Etsihakusanalla();
  EXPECT_EQ(sg.current_row, 3);
}

// The first header click sorts Lahtohinta descending by numeric value (12.5, 5, .5), and a second
// click on the same column reverses it. A click on another column sorts ascending and sets
// jarjestys to item 3. With XiPanel1 disabled, the click leaves jarjestys unchanged.
TEST_F(Queue, HeaderClicksSortAndToggle) {
  fill({{"A", ""}, {"B", ""}, {"C", ""}});
  sg.set_cell(col::Lahtohinta, 1, "5");
  sg.set_cell(col::Lahtohinta, 2, "12.5");
  sg.set_cell(col::Lahtohinta, 3, ".5");
  f.sgMouseDown(col::Lahtohinta, 0, MB::Left, false);
  EXPECT_EQ(column(col::Title), (std::vector<std::string>{"B", "A", "C"}));
  f.sgMouseDown(col::Lahtohinta, 0, MB::Left, false);
  EXPECT_EQ(column(col::Title), (std::vector<std::string>{"C", "A", "B"}));
  f.sgMouseDown(col::Title, 0, MB::Left, false);
  EXPECT_EQ(f.jarjestys.item_index, 3);
  EXPECT_EQ(column(col::Title), (std::vector<std::string>{"A", "B", "C"}));
  f.XiPanel1.enabled = false;  // a run is going on: no sorting
  f.sgMouseDown(col::Title, 0, MB::Left, false);
  EXPECT_EQ(f.jarjestys.item_index, 3);
}

// Numbers are padded to five integer and two decimal digits, so an empty cell becomes "00000.00"
// and string order matches numeric order. Titles are lowercased. A Sulkeutunut key is a two-digit
// prefix followed by day, hour and minute, and the prefix depends on the month and the last
// argument.
TEST(SortGrid, Keys) {
  struct Case {
    std::string cell;
    int column;
    std::string key;
  } cases[] = {
      {"1.5", col::Lahtohinta, "00001.50"},
      {"", col::OstaHeti, "00000.00"},
      {".5", col::Kulut, "00000.50"},
      {"120", col::Kpl, "00120.00"},
      {"\xc4mp\xe4ri", col::Title, "\xe4mp\xe4ri"},
      {"05.12 08:00", col::Sulkeutunut, "96050800"},  // December, marketplace month March
      {"15.03 10:00", col::Sulkeutunut, "99151000"},
  };
  for (const auto& c : cases) EXPECT_EQ(sort_key(c.cell, c.column, 3), c.key) << c.cell;
}

// With 3 as the last argument, an ascending sort puts December first, then February, then March.
// Row 1's cells in the other columns move with it, except column 0.
TEST(SortGrid, ClosingTimeAcrossTheYear) {
  Grid g(col::Count, 4);
  g.set_cell(col::Sulkeutunut, 1, "15.03 10:00");
  g.set_cell(col::Sulkeutunut, 2, "28.02 23:59");
  g.set_cell(col::Sulkeutunut, 3, "05.12 08:00");
  g.set_cell(col::Nro, 1, "keep");
  SortGrid(g, col::Sulkeutunut, true, 3);
  EXPECT_EQ(g.cell(col::Sulkeutunut, 1), "05.12 08:00");
  EXPECT_EQ(g.cell(col::Sulkeutunut, 2), "28.02 23:59");
  EXPECT_EQ(g.cell(col::Sulkeutunut, 3), "15.03 10:00");
  EXPECT_EQ(g.cell(col::Nro, 1), "keep");  // column 0 does not move
}

// Only the row with state OK opens. The address is the deployment's www_base, then "kohteet/",
// then the row's UusiId. The new row returns false and opens nothing.
TEST_F(Queue, DoubleClickOpensOnlyPublishedListings) {
  fill({{"Uusi", ""}, {"Julkaistu", "OK"}});
  sg.set_cell(col::UusiId, 2, "123456789");
  EXPECT_FALSE(f.sgDblClick(col::Title, 1));
  EXPECT_TRUE(t.shell.opened.empty());
  EXPECT_TRUE(f.sgDblClick(col::Title, 2));
  ASSERT_EQ(t.shell.opened.size(), 1u);
  EXPECT_EQ(t.shell.opened[0], t.app->deployment().www_base + "kohteet/123456789");
}

// Leaving a cell normalises the row. Row 1, with style "1", gets Kpl reset from "3" to "1". The
// Kulut edit that started at "4.90" and was left as "abc" goes back to "4.90". Selecting Title
// starts in-place editing, and selecting Osasto ends it.
TEST_F(Queue, SelectingNormalisesAndRestoresAnInvalidEdit) {
  fill({{"Kirja ja kansi", ""}, {"Lamppu", ""}});
  sg.set_cell(col::Kpl, 1, "3");  // auction row: one piece only
  sg.set_cell(col::Kulut, 2, "4.90");
  f.sgSelectCell(col::Kulut, 2);
  f.sgStartEdit(col::Kulut, 2);
  sg.set_cell(col::Kulut, 2, "abc");  // what the user typed
  f.sgSelectCell(col::Title, 1);
  EXPECT_EQ(sg.cell(col::Kpl, 1), "1");
  EXPECT_EQ(sg.cell(col::Kulut, 2), "4.90");
  EXPECT_TRUE(f.sg.editing);  // the title is edited in place
  f.sgSelectCell(col::Osasto, 1);
  EXPECT_FALSE(f.sg.editing);
}

// A right click on the untitled row 2 requests the popup with edit and paste disabled. With row 1
// current and a copied row in RowClipboard, PopupMenu1Popup enables both.
TEST_F(Queue, PopupItemsFollowTheCurrentRow) {
  fill({{"A", ""}, {"", ""}});
  sg.current_row = 2;
  f.sgMouseDown(col::Title, 2, MB::Right, false);
  EXPECT_TRUE(f.popup_requested);
  EXPECT_FALSE(f.pMuokkaa.enabled);
  EXPECT_FALSE(f.pLiita.enabled);
  sg.current_row = 1;
  f.Kopioitamakohde();
  f.PopupMenu1Popup();
  EXPECT_TRUE(f.pMuokkaa.enabled);
  EXPECT_TRUE(f.pLiita.enabled);
}

// Moving, copying, pasting and deleting rows keeps every cell exactly once.
TEST_F(Queue, RowOperationsNeverLoseOrDuplicateCells) {
  // Every cell gets the unique value "r<row>c<col>", so each value is counted once in expected.
  // Valitse marks every seventh row (42 of 300) and is left out of the tally, and Tila is emptied.
  const int n = 300;
  sg.set_row_count(n + 1);
  std::map<std::string, int> expected;
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c < col::Count; ++c) {
      std::string v = "r" + std::to_string(r) + "c" + std::to_string(c);
      if (c == col::Valitse) v = r % 7 == 0 ? "x" : "";
      if (c == col::Tila) v = "";
      sg.set_cell(c, r, v);
      if (!v.empty() && c != col::Valitse) ++expected[v];
    }
  // Tallies the non-empty values of all data columns except Valitse, so any reordering leaves the
  // result equal to expected.
  auto count = [&] {
    std::map<std::string, int> got;
    for (int r = 1; r < sg.row_count(); ++r)
      for (int c = 1; c < col::Count; ++c)
        if (c != col::Valitse && !sg.cell(c, r).empty()) ++got[sg.cell(c, r)];
    return got;
  };
  // Moving row 1 to the end and row 250 to row 2 may only reorder rows.
  f.sgRowMoved(1, 300);
  f.sgRowMoved(250, 2);
  EXPECT_EQ(count(), expected);

  f.Kopioivalitut();
  sg.current_row = 150;
  f.Liita();
  // A pasted copy is a listing of its own: it takes no state and no new number along.
  for (const auto& row : f.RowClipboard)
    for (std::size_t c = 0; c < row.size(); ++c)
      if (c + 1 != col::Valitse && c + 1 != col::UusiId && !row[c].empty()) ++expected[row[c]];
  // Clipboard rows start at column 1, hence c + 1 in the loop above. Each pasted copy adds its
  // values a second time, apart from Valitse and UusiId.
  EXPECT_EQ(count(), expected);
  // The grid grows by exactly the number of copied rows, the 42 marked ones.
  EXPECT_EQ(sg.row_count(), n + 1 + static_cast<int>(f.RowClipboard.size()));

  sg.current_row = 10;
  // Row 10's title reads "r<N>c<Title column>", so the text between "r" and the first "c" recovers
  // its original row number N after the moves. The loop then removes each of that row's values
  // once and erases counts that reach zero.
  const std::string title = sg.cell(col::Title, 10);
  f.Poistatamakohde();
  for (int c = 1; c < col::Count; ++c) {
    const std::string v = "r" + title.substr(1, title.find('c') - 1) + "c" + std::to_string(c);
    if (expected.count(v) && --expected[v] == 0) expected.erase(v);
  }
  EXPECT_EQ(count(), expected);
}

// "Muokkaa kohdetta" fills the editor from the row; saving without changes writes the
// same row back.
TEST_F(Queue, EditingARowAndSavingKeepsItsCells) {
  fill({{"Iittala Teema lautanen", ""}, {"Toinen kohde", ""}});
  const std::vector<std::pair<int, std::string>> cells = {
      {col::Kpl, "2"},
      {col::Tyyli, "3"},
      {col::Osasto, "Astiat"},
      {col::OsastonId, "1011"},
      {col::Aukioloaika, "7"},
      {col::Kuvaus, "<p>Ehj\xe4</p>\r\nrivi 2"},
      {col::OstaHeti, "24.00"},
      {col::Kunto, "2"},
      {col::Postinumero, "00100"},
      {col::Kulut, "5.90"},
      {col::Toimitusehdot, "Posti"},
      {col::Maksuehdot, "7 vrk"},
      {col::Maksutavat, "100001"},
      {col::Toimitustavat, "10100"},
      {col::Minimifb, "3"},
      {col::Useauth, "1"},
      {col::Hintaehdotus, "0"},
      {col::Ulkomaat, "0"},
      {col::Alv, "24"},
      {col::Marginaalivero, "1"},
      {col::Imageurl, "http://kuva/1.jpg"},
  };
  for (const auto& [c, v] : cells) sg.set_cell(c, 1, v);
  // The whole row is kept so it can be compared after saving without changes.
  const std::vector<std::string> before = sg.row(1);
  sg.current_row = 1;
  // XiButton2Click opens the editor for the current row: form2 is shown while form1 stays disabled
  // until the editor closes.
  f.XiButton2Click();
  TForm2& e = t.app->form2();
  EXPECT_TRUE(e.visible);
  EXPECT_FALSE(f.enabled);
  EXPECT_EQ(e.caption, "Kohteen muokkaus");
  EXPECT_EQ(e.Title.text, "Iittala Teema lautanen");
  // Tyyli "3" appears as Sellstyle index 2.
  EXPECT_EQ(e.Sellstyle.item_index, 2);
  EXPECT_EQ(e.picture_count, 1);  // only an address: still a slot
  // XiButton4Click saves and closes. form1 is enabled again, row 1 equals its earlier cells, and
  // row 2 is untouched.
  e.XiButton4Click();
  EXPECT_FALSE(e.visible);
  EXPECT_TRUE(f.enabled);
  EXPECT_EQ(sg.row(1), before);
  EXPECT_EQ(sg.cell(col::Title, 2), "Toinen kohde");
}

// A row whose prices were typed with a comma in the grid opens normalised, and saving it
// gives no runtime text: the editor runs its field checks after filling the fields.
TEST_F(Queue, EditingARowRunsTheFieldChecks) {
  // Comma decimals from the grid show with dots in Startprice and Increase. Saving writes the
  // dotted value back to Lahtohinta with no dialog shown.
  fill({{"Lamppu", ""}});
  for (const auto& [c, v] : std::vector<std::pair<int, std::string>>{{col::Tyyli, "2"},
                                                                     {col::Lahtohinta, "10,5"},
                                                                     {col::Korotus, "0,5"},
                                                                     {col::OstaHeti, "20"},
                                                                     {col::OsastonId, "1011"},
                                                                     {col::Postinumero, "00100"},
                                                                     {col::Aukioloaika, "7"},
                                                                     {col::Kuvaus, "Ehj\xe4"},
                                                                     {col::Kunto, "2"},
                                                                     {col::Maksutavat, "1"},
                                                                     {col::Toimitustavat, "1"},
                                                                     {col::Kpl, "1"}})
    sg.set_cell(c, 1, v);
  sg.current_row = 1;
  f.XiButton2Click();
  TForm2& e = t.app->form2();
  EXPECT_EQ(e.Startprice.text, "10.5");
  EXPECT_EQ(e.Increase.text, "0.5");
  e.XiButton4Click();
  EXPECT_TRUE(t.dialogs.shown.empty()) << t.dialogs.last();
  EXPECT_FALSE(e.visible);
  EXPECT_EQ(sg.cell(col::Lahtohinta, 1), "10.5");
}
