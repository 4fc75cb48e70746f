// The closed listings window's grid work: marking, keys, the price panel, rows, list files
// and the editor's save into a row.
#include "listings/tform5.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "editor/tform2.h"
#include "listing/list_files.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "util/files.h"

namespace {
using MB = TForm5::MouseButton;

// Every test gets its own TestApp; f and sg refer to its closed listings window and that window's
// grid.
struct Closed : ::testing::Test {
  TestApp t;
  TForm5& f = t.app->form5();
  Grid& sg = f.sg;

  // Only the cells that marking and ordering read: title, state and the closing time.
  struct Row {
    const char *title, *state, *closed;
  };
  // Row 0 is the header, so n rows need n+1 grid rows; each row gets a listing number from
  // 50000001 on, style 1 and quantity 1.
  void fill(const std::vector<Row>& rows) {
    sg.set_row_count(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int r = static_cast<int>(i) + 1;
      sg.set_cell(col::Kohde, r, std::to_string(50000001 + i));
      sg.set_cell(col::Title, r, rows[i].title);
      sg.set_cell(col::Tila, r, rows[i].state);
      sg.set_cell(col::Sulkeutunut, r, rows[i].closed);
      sg.set_cell(col::Tyyli, r, "1");
      sg.set_cell(col::Kpl, r, "1");
    }
  }
  // One character per data row, x for a marked one, so a whole marking compares as a short string
  // such as "x...x".
  std::string marks() {
    std::string out;
    for (int r = 1; r < sg.row_count(); ++r) out += sg.cell(col::Valitse, r) == "x" ? 'x' : '.';
    return out;
  }
  // A mouse down marks and starts a drag that the mouse up ends, so a click needs both halves.
  void click(int c, int r, MB b, bool shift = false) {
    f.sgMouseDown(c, r, b, shift);
    f.sgMouseUp();
  }
};
}  // namespace

TEST_F(Closed, MarkingProtectsRelistedRows) {
  // Rows 1, 2, 4 and 5 close on 01.03 and row 3 on 02.03; the states AU 2, OK and Lukuvirhe keep
  // rows 2, 3 and 4 from a left-click mark.
  fill({{"A", "", "01.03 10:00"},
        {"B", "AU 2", "01.03 12:00"},
        {"C", "OK", "02.03 10:00"},
        {"D", "Lukuvirhe", "01.03 11:00"},
        {"E", "", "01.03 18:00"}});
  click(col::Valitse, 2, MB::Left);
  EXPECT_EQ(marks(), ".....");
  // The refusal names the row's state.
  EXPECT_NE(t.dialogs.last().find("AU 2"), std::string::npos);
  click(col::Valitse, 4, MB::Left);  // no message for a read error, no mark
  // Still only the message from the AU 2 row.
  EXPECT_EQ(t.dialogs.shown.size(), 1u);
  EXPECT_EQ(marks(), ".....");
  click(col::Valitse, 2, MB::Right);
  EXPECT_EQ(marks(), ".x...");
  click(col::Valitse, 2, MB::Left);  // a left click unmarks
  EXPECT_EQ(marks(), ".....");

  // Shift marks the day's rows; protected ones only with the right button.
  click(col::Valitse, 1, MB::Left, true);
  // Of the four 01.03 rows only the unprotected rows 1 and 5 are marked; row 3 closes on another
  // day.
  EXPECT_EQ(marks(), "x...x");
  click(col::Valitse, 1, MB::Right, true);
  // Row 1 is already marked, so the shifted click unmarks its day instead.
  EXPECT_EQ(marks(), ".....");
  click(col::Valitse, 5, MB::Right, true);
  // The right button also takes the protected rows 2 and 4 of that day, but not row 3.
  EXPECT_EQ(marks(), "xx.xx");

  // The header: unmark all when row 1 is marked, else mark the unprotected (right: all).
  click(col::Valitse, 0, MB::Left);
  // Row 1 was marked, so the header click clears every mark.
  EXPECT_EQ(marks(), ".....");
  click(col::Valitse, 0, MB::Left);
  EXPECT_EQ(marks(), "x...x");
  click(col::Valitse, 0, MB::Left);
  click(col::Valitse, 0, MB::Right);
  // After the left click clears them, the right button marks every row, protected ones too.
  EXPECT_EQ(marks(), "xxxxx");
}

TEST_F(Closed, SpaceAndDraggingKeepTheProtection) {
  fill({{"A", "", "01.03"}, {"B", "OK", "01.03"}, {"C", "AU 1", "01.03"}});
  for (int r : {1, 2, 3}) {
    f.sgSelectCell(col::Title, r);
    f.sgKeyDown(TForm5::GridKey::Space);
  }
  // Space marks only row 1; the OK and AU 1 rows are passed over.
  EXPECT_EQ(marks(), "x..");
  // The right button marks the protected row 2, so the key below has a mark to take away.
  click(col::Valitse, 2, MB::Right);
  f.sgSelectCell(col::Title, 2);
  f.sgKeyDown(TForm5::GridKey::Space);  // unmarking by key is allowed
  EXPECT_EQ(marks(), "x..");

  f.sgMouseDown(col::Valitse, 1, MB::Left, false);  // unmarks row 1 and drags "" on
  for (int r : {2, 3}) f.sgSelectCell(col::Valitse, r);
  f.sgMouseUp();
  // Rows 2 and 3 had no marks, so the dragged empty value changes nothing there.
  EXPECT_EQ(marks(), "...");
  f.sgMouseDown(col::Valitse, 1, MB::Left, false);
  for (int r : {2, 3}) f.sgSelectCell(col::Valitse, r);
  f.sgMouseUp();
  // Row 1 was unmarked, so this drag carries the mark, but the protected rows 2 and 3 refuse it.
  EXPECT_EQ(marks(), "x..");
}

TEST_F(Closed, HeaderClicksToggleTheOrder) {
  // With marketplace_month at 3 the date 05.12 sorts before 28.02 and 15.03, so ascending dates
  // give the titles b, a, c.
  fill({{"b", "", "05.12 08:00"}, {"c", "", "15.03 10:00"}, {"a", "", "28.02 23:59"}});
  t.app->marketplace_month = 3;
  click(col::Sulkeutunut, 0, MB::Left);  // item 1 -> 0: date ascending
  EXPECT_EQ(f.jarjestys.item_index, 0);
  EXPECT_EQ(sg.cell(col::Title, 1) + sg.cell(col::Title, 2) + sg.cell(col::Title, 3), "bac");
  // A right click on the title header picks order item 2, titles ascending.
  click(col::Title, 0, MB::Right);
  EXPECT_EQ(f.jarjestys.item_index, 2);
  EXPECT_EQ(sg.cell(col::Title, 1) + sg.cell(col::Title, 2) + sg.cell(col::Title, 3), "abc");
  f.busy = true;  // a run keeps the order
  click(col::Title, 0, MB::Left);
  EXPECT_EQ(f.jarjestys.item_index, 2);
}

TEST_F(Closed, PricePanelFieldsAreChecked) {
  struct Case {
    const char *ap, *amin, *amax, *word;
    const char *ap_out, *amin_out, *amax_out, *word_out;
    bool ale_out;
  } cases[] = {
      {"75", "0,05", "", "ALE!", "50.00", "0.10", "", "ALE!", true},
      {"x", "9", "0.5", "AL", "1.0", "5.00", "5.00", "", false},
      {"2,5", "-1", "abc", "Tarjous", "2.5", "", "", "Tarjous", true},
      {"10", "1.00", "0.50", "ALE!", "10", "1.00", "1.00", "ALE!", true},
  };
  // Traced per case: "75" is capped to 50.00, unreadable text becomes 1.0 and a comma becomes a
  // point; the minimum 0,05 becomes 0.10, 9 becomes 5.00 and -1 is emptied; a maximum below the
  // minimum is raised to it and an unreadable one emptied; the word "AL" is turned down, emptied,
  // and unticks ale.
  for (const Case& c : cases) {
    f.ap.text = c.ap;
    f.amin.text = c.amin;
    f.amax.text = c.amax;
    f.Edit3.text = c.word;
    // ale is ticked before each check so a turned-down word can show it cleared.
    f.ale.checked = true;
    f.validate();
    EXPECT_EQ(f.ap.text, c.ap_out) << c.ap;
    EXPECT_EQ(f.amin.text, c.amin_out) << c.amin;
    EXPECT_EQ(f.amax.text, c.amax_out) << c.amax;
    EXPECT_EQ(f.Edit3.text, c.word_out);
    EXPECT_EQ(f.ale.checked, c.ale_out);
  }
}

TEST_F(Closed, PriceChangeOnMarkedRows) {
  // Rows 1 and 2 are marked below; row 2 gets a 58-character title and an unreadable price.
  fill({{"Kirja", "", ""}, {"Pitk\xe4 otsikko", "", ""}, {"Lamppu", "", ""}});
  sg.set_cell(col::Title, 2, std::string(58, 'p'));
  for (int r : {1, 2}) sg.set_cell(col::Valitse, r, "x");
  sg.set_cell(col::Lahtohinta, 1, "19.90");
  sg.set_cell(col::OstaHeti, 1, "");
  sg.set_cell(col::Lahtohinta, 2, "abc");
  sg.set_cell(col::Lahtohinta, 3, "10");
  f.ap.text = "10";
  f.ale.checked = true;
  f.XiButton7Click();
  // 10% off 19.90 is 1.99, so 17.91.
  EXPECT_EQ(sg.cell(col::Lahtohinta, 1), "17.91");
  EXPECT_EQ(sg.cell(col::Lahtohinta, 2), "abc");
  EXPECT_EQ(sg.cell(col::Lahtohinta, 3), "10");  // not marked
  EXPECT_EQ(sg.cell(col::Title, 1), "Kirja ALE!");
  // The word does not fit the 58-character title, which stays as it was.
  EXPECT_EQ(sg.cell(col::Title, 2), std::string(58, 'p'));
  ASSERT_EQ(t.dialogs.shown.size(), 2u);
  // The first notice holds "1:een"; the second counts both marked rows, the one with an unreadable
  // price included.
  EXPECT_NE(t.dialogs.shown[0].find("1:een"), std::string::npos);
  EXPECT_EQ(t.dialogs.shown[1], "Muutettu 2 kohteeseen!");

  // Item 1 of Combobox_ale takes the word off and item 1 of muutostyyppi raises the price: 10% of
  // 17.91 is 1.791, capped by amax at 1.00, giving 18.91.
  f.Combobox_ale.item_index = 1;
  f.muutostyyppi.item_index = 1;
  f.amax.text = "1.00";
  f.XiButton7Click();
  EXPECT_EQ(sg.cell(col::Lahtohinta, 1), "18.91");
  EXPECT_EQ(sg.cell(col::Title, 1), "Kirja");
}

TEST_F(Closed, RowsAndCommands) {
  fill({{"A", "AU 1", ""}, {"B", "", ""}, {"C", "AU 4", ""}});
  // Rows A and C, the two with an AU state, are removed and the count is reported; B moves up to
  // row 1.
  f.Label26Click();
  ASSERT_EQ(sg.row_count(), 2);
  EXPECT_EQ(sg.cell(col::Title, 1), "B");
  EXPECT_NE(t.dialogs.last().find("poistettiin 2 kpl"), std::string::npos);

  // Double click opens only a valid new listing number.
  sg.set_cell(col::UusiId, 1, "1234");
  // 1234 is not taken as a listing number, so nothing opens and the call returns false.
  EXPECT_FALSE(f.sgDblClick(col::Title, 1));
  sg.set_cell(col::UusiId, 1, "50000077");
  EXPECT_TRUE(f.sgDblClick(col::Title, 1));
  ASSERT_EQ(t.shell.opened.size(), 1u);
  // The page opened is the deployment's web base, then kohteet/ and the new number.
  EXPECT_EQ(t.shell.opened[0], t.app->deployment().www_base + "kohteet/50000077");

  // The price panel opens only when some row is marked.
  f.XiButton9Click();
  EXPECT_FALSE(f.alennus.visible);
  EXPECT_EQ(t.dialogs.last(), "Yht\xe4\xe4n kohdetta ei ole valittu..");
  sg.set_cell(col::Valitse, 1, "x");
  f.XiButton9Click();
  EXPECT_TRUE(f.alennus.visible);

  // A run in progress blocks Delete; once busy is off the same key empties the title.
  f.busy = true;
  f.sgSelectCell(col::Title, 1);
  f.sgKeyDown(TForm5::GridKey::Delete);
  EXPECT_EQ(sg.cell(col::Title, 1), "B");
  f.busy = false;
  f.sgKeyDown(TForm5::GridKey::Delete);
  EXPECT_TRUE(sg.cell(col::Title, 1).empty());
}

TEST_F(Closed, DrawingRules) {
  // Row 3 is added empty, and the number column leaves it blank.
  fill({{"A", "AU 3", "01.03"}, {"B", "Kuva virhe!", ""}});
  sg.set_row_count(4);
  sg.set_cell(col::Kunto, 1, "0");
  sg.set_cell(col::Kunto, 2, "3");
  // Only the first of row 1's two picture files exists in the pictures folder, so its count is 1;
  // row 2's one file is missing and its cell draws empty.
  create_folder(t.app->data_folder + "ilmoitustenkuvat");
  write_file_atomic(t.app->data_folder + "ilmoitustenkuvat/vki50000001_1.jpg", "x");
  sg.set_cell(col::Image, 1, "vki50000001_1.jpg;vki50000001_2.jpg");
  sg.set_cell(col::Image, 2, "vki50000002_1.jpg");
  // Column 5 of row 2 is the current cell; it, a cell of another data row and a header cell each
  // draw with their own background.
  sg.current_row = 2;
  sg.current_col = 5;
  // An AU state draws green and a picture error red.
  EXPECT_EQ(f.sgDrawCell(col::Tila, 1).font_color, clGreen);
  EXPECT_EQ(f.sgDrawCell(col::Tila, 2).font_color, clRed);
  EXPECT_TRUE(f.sgDrawCell(col::Valitse, 1).bold);
  EXPECT_EQ(f.sgDrawCell(col::Nro, 2).text, "2");
  EXPECT_EQ(f.sgDrawCell(col::Nro, 3).text, "");
  // A condition of 0 draws empty.
  EXPECT_EQ(f.sgDrawCell(col::Kunto, 1).text, "");
  EXPECT_EQ(f.sgDrawCell(col::Kunto, 2).text, "3");
  EXPECT_EQ(f.sgDrawCell(col::Image, 0).text, "Kuvia");
  EXPECT_EQ(f.sgDrawCell(col::Image, 1).text, "1");
  EXPECT_EQ(f.sgDrawCell(col::Image, 2).text, "");
  EXPECT_EQ(f.sgDrawCell(5, 2).background, rgb(166, 202, 240));
  EXPECT_EQ(f.sgDrawCell(5, 1).background, rgb(236, 244, 255));
  EXPECT_EQ(f.sgDrawCell(5, 0).background, rgb(162, 179, 203));
}

// Row 1 carries a state, a view count and a new number, all of which the file must bring back.
TEST_F(Closed, ListFileRoundTripAndUnsavedResults) {
  fill({{"A", "Virhe!", "01.03 10:00"}, {"B", "", "02.03 11:00"}});
  sg.set_cell(col::Katsottu, 1, "12");
  sg.set_cell(col::UusiId, 1, "50000099");
  f.results_unsaved = true;
  const std::string file = t.app->data_folder + "kohdelistat/closed.vkl";
  // Each queued answer serves one file dialog; its last field is 1 with .vkl names here and 2 with
  // .csv names below.
  t.dialogs.files.push_back({true, file, 1});
  f.xb2Click();
  ASSERT_TRUE(file_exists(file));
  EXPECT_FALSE(f.results_unsaved);

  f.xb3Click();  // saved: no question
  EXPECT_TRUE(sg.cell(col::Title, 1).empty());
  // After clearing, the view count column has width -1; loading a list with views sets it to 44.
  EXPECT_EQ(sg.col_width(col::Katsottu), -1);

  t.dialogs.files.push_back({true, file, 1});
  f.xb1Click();
  EXPECT_EQ(sg.cell(col::Title, 2), "B");
  EXPECT_EQ(sg.cell(col::Tila, 1), "Virhe!");
  EXPECT_EQ(sg.cell(col::UusiId, 1), "50000099");
  EXPECT_EQ(sg.col_width(col::Katsottu), 44);
  // The opened file is remembered as the window's list file.
  EXPECT_EQ(f.closed_list_file_name, file);

  // Unsaved relisting results: clearing asks, and Cancel keeps the list.
  f.results_unsaved = true;
  // Earlier dialogs are dropped so last() can only be the question this clear asks.
  t.dialogs.shown.clear();
  t.dialogs.answers.push_back(DialogResult::Cancel);
  // Cancel at the question keeps every row; the No below clears without saving.
  f.xb3Click();
  EXPECT_EQ(t.dialogs.last(), "Listaa ei ole tallennettu!\r\rHaluatko tallentaa?");
  EXPECT_EQ(sg.cell(col::Title, 2), "B");
  t.dialogs.answers.push_back(DialogResult::No);
  f.xb3Click();
  EXPECT_TRUE(sg.cell(col::Title, 2).empty());
}

TEST_F(Closed, AYesWhoseSaveWritesNoListKeepsTheResults) {
  // An existing file lets the overwrite question be declined.
  const std::string folder = t.app->data_folder + "kohdelistat/";
  const std::string existing = folder + "vanha.vkl";
  ASSERT_TRUE(write_file_atomic(existing, "x"));
  using R = DialogResult;
  struct Case {
    const char* name;
    std::vector<FileDialogAnswer> files;
    std::vector<R> answers;  // after the question's Yes and the notice's OK
  };
  const Case cases[] = {
      {"dialog cancelled", {}, {}},
      {"CSV declined", {{true, folder + "lista.csv", 2}}, {R::Cancel}},
      {"written as CSV", {{true, folder + "lista.csv", 2}}, {R::Ok}},
      {"overwrite declined", {{true, existing, 1}}, {R::No}},
      {"write failed", {{true, folder + "ei/ole/lista.vkl", 1}}, {R::Ok}},
  };
  // Every case answers Yes to the save question and OK to the notice after it, then its own
  // answers; none writes a .vkl list, so the new number, the failed state and the unsaved flag all
  // stay.
  for (const Case& c : cases) {
    fill({{"A", "OK", "01.03 10:00"}, {"B", "Virhe!", "02.03 11:00"}});
    sg.set_cell(col::UusiId, 1, "50000099");
    f.results_unsaved = true;
    t.dialogs.files.assign(c.files.begin(), c.files.end());
    t.dialogs.answers = {R::Yes, R::Ok};
    t.dialogs.answers.insert(t.dialogs.answers.end(), c.answers.begin(), c.answers.end());
    f.xb3Click();
    EXPECT_EQ(sg.cell(col::UusiId, 1), "50000099") << c.name;
    EXPECT_EQ(sg.cell(col::Tila, 2), "Virhe!") << c.name;
    EXPECT_TRUE(f.results_unsaved) << c.name;
  }
  // Nor does opening another list replace it.
  Grid other = sg;
  other.set_cell(col::Title, 1, "Toinen");
  other.set_cell(col::UusiId, 1, "");
  ASSERT_TRUE(SimplSaveToFile(other, folder + "toinen.vkl"));
  t.dialogs.files = {{true, folder + "toinen.vkl", 1}};
  t.dialogs.answers = {R::Yes, R::Ok};
  f.xb1Click();
  EXPECT_EQ(t.dialogs.last(),
            "Huom. Listan kohteiden ilmoittaminen ei onnistu,\r\rjos kohteet "
            "ovat poistuneet Tuvorasta (n. 2,5kk)\r\rKohdelistan voi kuitenkin "
            "avata uusien ilmoitusten puolella.");
  // The grid still holds row A and its new number after the open.
  EXPECT_EQ(sg.cell(col::Title, 1), "A");
  EXPECT_EQ(sg.cell(col::UusiId, 1), "50000099");
  // A list written lets it go.
  t.dialogs.files = {{true, folder + "uusi.vkl", 1}};
  t.dialogs.answers = {R::Yes, R::Ok};
  f.xb3Click();
  EXPECT_TRUE(file_exists(folder + "uusi.vkl"));
  EXPECT_EQ(sg.cell(col::UusiId, 1), "");
}

TEST_F(Closed, EditorSaveWritesBackIntoTheListingsRow) {
  // Row 1's title ends with a quantity in parentheses, which the editor's title field leaves out.
  fill({{"Kirja (1kpl)", "Virhe!", "01.03"}, {"Lamppu", "", "01.03"}});
  sg.set_cell(col::UusiId, 1, "50000099");
  sg.set_cell(col::Imageurl, 1, "https://kuva/1.jpg");
  sg.set_cell(col::Lahtohinta, 1, "5.00");
  sg.set_cell(col::Korotus, 1, "0.50");
  sg.set_cell(col::Kunto, 1, "3");
  sg.set_cell(col::Kuvaus, 1, "<p>Hyv\xe4 kirja</p>");
  sg.set_cell(col::Maksutavat, 1, "100001");
  sg.set_cell(col::Toimitustavat, 1, "10100");
  sg.set_cell(col::OsastonId, 1, "3105");
  sg.set_cell(col::Osasto, 1, "Kirjat");
  sg.set_cell(col::Aukioloaika, 1, "7");
  sg.set_cell(col::Postinumero, 1, "33100");
  f.Show();
  t.app->form1().enabled = false;  // the closed listings window was opened from it
  f.sgSelectCell(col::Title, 1);
  // Ctrl+E opens the selected row in the editor and hides this window.
  f.sgKeyDown(TForm5::GridKey::CtrlE);
  TForm2& e = t.app->form2();
  ASSERT_TRUE(e.visible);
  EXPECT_FALSE(f.visible);
  EXPECT_EQ(e.Title.text, "Kirja");
  EXPECT_EQ(e.XiButton4.caption, "Tallenna muutokset");
  // The row has an image address, and the editor's picture chooser is disabled.
  EXPECT_FALSE(e.Valitsekuva.enabled);

  // The grid changed under the editor: the row is found by its number.
  f.sgSelectCell(col::Title, 2);
  // Ordering by title Z to A moves Lamppu up, so the edited listing sits in row 2 while the editor
  // still holds it.
  f.jarjestys.item_index = 3;  // title Z > A
  f.jarjestysChange();
  ASSERT_EQ(sg.cell(col::Title, 2), "Kirja (1kpl)");
  e.Title.text = "Kirja, uusi";
  e.Startprice.text = "4.00";
  e.XiButton4Click();
  EXPECT_TRUE(t.dialogs.shown.empty()) << t.dialogs.last();
  EXPECT_FALSE(e.visible);
  EXPECT_TRUE(f.visible);
  EXPECT_EQ(f.muokattava_rivi, 0);
  EXPECT_EQ(sg.cell(col::Title, 2), "Kirja, uusi");
  EXPECT_EQ(sg.cell(col::Lahtohinta, 2), "4.00");
  // The saved row is left marked, and its image address is kept though the editor could not change
  // it.
  EXPECT_EQ(sg.cell(col::Valitse, 2), "x");
  EXPECT_EQ(sg.cell(col::Imageurl, 2), "https://kuva/1.jpg");
  // The failed relisting keeps its state and number, so the next run probes it.
  EXPECT_EQ(sg.cell(col::Tila, 2), "Virhe!");
  EXPECT_EQ(sg.cell(col::UusiId, 2), "50000099");
  EXPECT_EQ(sg.cell(col::Title, 1), "Lamppu");
  // The main window stays disabled while the closed listings window is open again.
  EXPECT_FALSE(t.app->form1().enabled);
}

// A relisted row and one the marketplace still relists keep their state and protection
// through the editor; a field the row leaves empty comes empty into the editor, not as the
// previous listing left it.
TEST_F(Closed, EditorKeepsProtectedStatesAndCarriesNothingOver) {
  for (const char* state : {"AU 3", "OK"}) {
    SCOPED_TRACE(state);
    // Row 2 takes each protected state in turn; row 1 has no state.
    fill({{"Kirja", "", "01.03"}, {"Lamppu", state, "01.03"}});
    for (int r : {1, 2}) {
      sg.set_cell(col::Lahtohinta, r, "5.00");
      sg.set_cell(col::Korotus, r, "0.50");
      sg.set_cell(col::Kunto, r, "3");
      sg.set_cell(col::Kuvaus, r, "<p>kuvaus</p>");
      sg.set_cell(col::Maksutavat, r, "100001");
      sg.set_cell(col::Toimitustavat, r, "10100");
      sg.set_cell(col::OsastonId, r, "3105");
      sg.set_cell(col::Osasto, r, "Kirjat");
      sg.set_cell(col::Aukioloaika, r, "7");
    }
    sg.set_cell(col::Postinumero, 1, "33100");
    // Row 1 alone has a Minimifb value, so row 2's editor showing 50 would mean it came over from
    // row 1.
    sg.set_cell(col::Minimifb, 1, "50");
    sg.set_cell(col::Postinumero, 2, "00100");
    f.Show();
    TForm2& e = t.app->form2();
    f.sgSelectCell(col::Title, 1);
    f.sgKeyDown(TForm5::GridKey::CtrlE);
    ASSERT_TRUE(e.visible);
    EXPECT_EQ(e.Minfbvalue.text, "50");
    e.XiButton4Click();
    f.sgSelectCell(col::Title, 2);
    f.sgKeyDown(TForm5::GridKey::CtrlE);
    ASSERT_TRUE(e.visible);
    EXPECT_EQ(e.Minfbvalue.text, "");
    EXPECT_EQ(e.zipcode.text, "00100");
    e.XiButton4Click();
    EXPECT_FALSE(e.visible);
    // Saving row 2 keeps its protected state and leaves it unmarked, while row 1, with no state,
    // was marked by its own save.
    EXPECT_EQ(sg.cell(col::Tila, 2), state);
    EXPECT_EQ(sg.cell(col::Valitse, 2), "");
    EXPECT_EQ(sg.cell(col::Minimifb, 2), "");
    EXPECT_EQ(sg.cell(col::Tila, 1), "");
    EXPECT_EQ(sg.cell(col::Valitse, 1), "x");
  }
}
