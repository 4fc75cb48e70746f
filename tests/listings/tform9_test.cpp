// The open listings window without the network: marking, keys, order, drawing, the sale
// method conversions, the bulk fields into the editor, and the export.
#include "listings/tform9.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "bulk/bulk_fields.h"
#include "editor/tform2.h"
#include "html/tform6.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "util/files.h"

namespace {
using MB = TForm9::MouseButton;

// Each test gets a fresh TestApp. f and sg are references into it, so t must be declared first:
// members are initialized in declaration order, and f and sg stay valid only while t lives.
struct Open : ::testing::Test {
  TestApp t;
  TForm9& f = t.app->form9();
  Grid& sg = f.sg9;

  struct Row {
    const char *title, *state, *closing;
  };
  // Row 0 stays the header, which is why the row count is the number of rows plus one. Data row r
  // gets Kohde 50000000 + r, so the first row holds 50000001, the number the double-click test
  // expects in the opened address.
  void fill(const std::vector<Row>& rows) {
    sg.set_row_count(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int r = static_cast<int>(i) + 1;
      sg.set_cell(ocol::Kohde, r, std::to_string(50000001 + i));
      sg.set_cell(ocol::Title, r, rows[i].title);
      sg.set_cell(ocol::Tila, r, rows[i].state);
      sg.set_cell(ocol::Sulkeutuu, r, rows[i].closing);
    }
  }
  // Gives one character per data row, 'x' only where the Valitse cell is exactly "x". "x...x."
  // therefore reads rows 1 to 6 from left to right.
  std::string marks() {
    std::string out;
    for (int r = 1; r < sg.row_count(); ++r) out += sg.cell(ocol::Valitse, r) == "x" ? 'x' : '.';
    return out;
  }
  // Follows the grid's event order: press, select, release. The select step is skipped for the
  // header (r == 0), so header clicks reach only the press and release handlers.
  void click(int c, int r, MB b, bool shift = false) {
    f.sg9MouseDown(c, r, b, shift);
    if (r > 0) f.sg9SelectCell(c, r);
    f.sg9MouseUp();
  }
};
}  // namespace

TEST_F(Open, MarkingLeavesRowsThatCannotBeChanged) {
  fill({{"A", "Avoin", "01.03 10:00"},
        {"B", "Odottaa", "01.03 12:00"},
        {"C", "OK", "02.03 10:00"},
        {"D", "Suljettu", "01.03 11:00"},
        {"E", "Virhe!", "01.03 18:00"},
        {"F", "Lukuvirhe", "03.03 18:00"}});
  // A plain left click on row 2, whose state is Odottaa, marks nothing. A right click toggles the
  // mark on and off for that same row.
  click(ocol::Valitse, 2, MB::Left);
  EXPECT_EQ(marks(), "......");
  click(ocol::Valitse, 2, MB::Right);
  EXPECT_EQ(marks(), ".x....");
  click(ocol::Valitse, 2, MB::Left);  // neither marked nor unmarked by the left button
  EXPECT_EQ(marks(), ".x....");
  click(ocol::Valitse, 2, MB::Right);
  EXPECT_EQ(marks(), "......");

  click(ocol::Valitse, 1, MB::Left, true);  // the day's rows that may change
  // The rows closing on 01.03 are rows 1, 2, 4 and 5. Only rows 1 (Avoin) and 5 (Virhe!) get
  // marks; row 2 (Odottaa) and row 4 (Suljettu) are left out.
  EXPECT_EQ(marks(), "x...x.");
  click(ocol::Valitse, 0, MB::Left);  // row 1 marked: the header unmarks all
  EXPECT_EQ(marks(), "......");
  click(ocol::Valitse, 0, MB::Left);
  // With nothing marked, a header left click marks the Avoin, OK and Virhe! rows, which are rows
  // 1, 3 and 5.
  EXPECT_EQ(marks(), "x.x.x.");
  click(ocol::Valitse, 0, MB::Left);
  click(ocol::Valitse, 0, MB::Right);
  EXPECT_EQ(marks(), "xxxxxx");

  // Dragging: taking marks off reaches every row; marking only open, changed and failed ones.
  auto drag = [&] {
    f.sg9MouseDown(ocol::Valitse, 1, MB::Left, false);
    for (int r = 2; r <= 6; ++r) f.sg9SelectCell(ocol::Valitse, r);
    f.sg9MouseUp();
  };
  // Row 1 is marked when the first drag starts and unmarked when the second one starts. The first
  // drag takes marks off and the second puts them on.
  drag();
  EXPECT_EQ(marks(), "......");
  drag();
  EXPECT_EQ(marks(), "x.x.x.");
}

// While f.busy is set, the delete key, the marking clicks, the header sort, the order list and
// clearing the list all leave the grid as it was filled. Once busy is cleared, CtrlX removes
// current row 1, so B moves up into row 1.
TEST_F(Open, RunsRefuseGridCommands) {
  fill({{"A", "Avoin", "01.03 10:00"}, {"B", "Avoin", "02.03 10:00"}});
  f.busy = true;
  sg.current_row = 1;
  f.sg9KeyDown(TForm9::GridKey::Delete);
  click(ocol::Valitse, 1, MB::Left);
  click(ocol::Valitse, 0, MB::Left);
  click(ocol::Title, 0, MB::Left);
  f.jarjestys.item_index = 3;
  f.jarjestysChange();
  f.tyhjennalistaClick();
  // 3 is the header plus both data rows, so nothing was deleted or cleared.
  EXPECT_EQ(sg.row_count(), 3);
  EXPECT_EQ(sg.cell(ocol::Title, 1), "A");
  EXPECT_EQ(marks(), "..");
  f.busy = false;
  sg.current_row = 1;
  f.sg9KeyDown(TForm9::GridKey::CtrlX);
  EXPECT_EQ(sg.cell(ocol::Title, 1), "B");
}

TEST_F(Open, HeaderClicksToggleTheOrder) {
  fill({{"b", "Avoin", "02.03 10:00"},
        {"a", "Avoin", "01.03 10:00"},
        {"c", "Avoin", "03.03 09:00"}});
  struct Case {
    int column;
    int item;
    const char* titles;
  };
  // The Kohde numbers from fill go with their rows: b=50000001, a=50000002, c=50000003. The first
  // Title click sorts ascending (item 2) and the second descending (item 3). By closing time the
  // first click gives descending (item 1), and the next gives ascending (item 0). Kohde gives c,
  // a, b, its numbers descending, with item 4.
  const Case cases[] = {{ocol::Title, 2, "abc"},
                        {ocol::Title, 3, "cba"},
                        {ocol::Sulkeutuu, 1, "cba"},
                        {ocol::Sulkeutuu, 0, "abc"},
                        {ocol::Kohde, 4, "cab"}};
  for (const Case& c : cases) {
    click(c.column, 0, MB::Left);
    EXPECT_EQ(f.jarjestys.item_index, c.item);
    std::string titles;
    for (int r = 1; r <= 3; ++r) titles += sg.cell(ocol::Title, r);
    EXPECT_EQ(titles, c.titles) << c.column;
  }
  // After the last header click the cursor rests on row 1 in the Kohde column.
  EXPECT_EQ(sg.current_row, 1);
  EXPECT_EQ(sg.current_col, ocol::Kohde);
}

TEST_F(Open, DrawingHintsAndDoubleClick) {
  fill({{"A", "Avoin", ""}, {"B", "Suljettu", ""}, {"", "Lukuvirhe", ""}});
  sg.set_cell(ocol::AU, 1, "4");
  sg.set_cell(ocol::Huutaja, 1, "\xe4ij\xe4");
  // Avoin is drawn green and Suljettu red. Nro shows the row number for a row with a title but
  // nothing for row 3, whose title is empty.
  EXPECT_EQ(f.sg9DrawCell(ocol::Tila, 1).font_color, clGreen);
  EXPECT_EQ(f.sg9DrawCell(ocol::Tila, 2).font_color, clRed);
  EXPECT_EQ(f.sg9DrawCell(ocol::Nro, 2).text, "2");
  EXPECT_EQ(f.sg9DrawCell(ocol::Nro, 3).text, "");
  EXPECT_EQ(f.sg9DrawCell(ocol::Nro, 0).text, "Nro");
  EXPECT_EQ(f.sg9DrawCell(ocol::Title, 0).background, rgb(162, 179, 203));
  // A hint appears only over a filled cell: row 1's AU holds "4", while row 2's AU is empty and
  // gives "".
  EXPECT_EQ(f.sg9MouseMove(ocol::AU, 1), "Automaattisia uusintoja");
  EXPECT_EQ(f.sg9MouseMove(ocol::Huutaja, 1), "Viimeisin huutaja");
  EXPECT_EQ(f.sg9MouseMove(ocol::AU, 2), "");
  // A double click on a title opens www_base + "kohteet/" + the row's Kohde. On Kpl it returns
  // false.
  EXPECT_TRUE(f.sg9DblClick(ocol::Title, 1));
  ASSERT_EQ(t.shell.opened.size(), 1u);
  EXPECT_EQ(t.shell.opened[0], t.app->deployment().www_base + "kohteet/50000001");
  EXPECT_FALSE(f.sg9DblClick(ocol::Kpl, 1));
}

TEST_F(Open, FieldsAreCheckedWhenLeft) {
  const std::pair<const char*, const char*> counts[] = {
      {"0", "100"}, {"x", "100"}, {"10000", "9999"}, {"250", "250"}};
  for (auto [typed, kept] : counts) {
    f.Edit2.text = typed;
    f.Edit2Exit();
    EXPECT_EQ(f.Edit2.text, kept);
  }
  f.Edit1.text = "-3";
  f.Edit1Exit();
  EXPECT_EQ(f.Edit1.text, "0");
  f.XiButton2Click();
  EXPECT_EQ(
      t.dialogs.last(),
      "Tuvoran uudistuksesta johtuen\r\rkuvan lis\xe4\xe4minen ei ole k\xe4ytett\xe4viss\xe4.");
}

TEST_F(Open, SaleMethodConversions) {
  TForm2& e = t.app->form2();
  struct Case {
    int style;
    const char *start, *increase, *price;
    bool to_buy_now;
    bool ok;
    const char *want_start, *want_increase, *want_price;
    int want_style;
  };
  // Worked cases: an auction from 5 with a 0.5 increase becomes buy-now 5.50, and its start and
  // increase are cleared. A 20.00 buy-now price becomes start 19.00 with increase 1.00. Price 3
  // gives 2.50 and 0.50. Style 1 keeps its own start and increase.
  const Case cases[] = {
      // Auction to buy now: starting price + increase.
      {0, "5", "0.5", "", true, true, "", "", "5.50", 2},
      // Offer or buy now keeps its buy-now price.
      {1, "5", "1", "20", true, true, "", "", "20", 2},
      {0, "", "0.5", "", true, false, "", "0.5", "", 0},
      // Buy now to auction: both derived from the price.
      {2, "", "", "20.00", false, true, "19.00", "1.00", "", 0},
      {2, "0.00", "0.00", "3", false, true, "2.50", "0.50", "", 0},
      {1, "10", "1", "30", false, true, "10", "1", "", 0},
      // No price to derive from, or one too small: nothing changes.
      {2, "", "", "", false, false, "", "", "", 2},
      {2, "", "", "0", false, false, "", "", "0", 2},
  };
  for (const Case& c : cases) {
    e.Sellstyle.item_index = c.style;
    e.Startprice.text = c.start;
    e.Increase.text = c.increase;
    e.price.text = c.price;
    // One table drives both directions, picked by to_buy_now. When the call fails, every field and
    // the style must stay unchanged.
    EXPECT_EQ(c.to_buy_now ? f.ostahetiksi() : f.huutokaupaksi(), c.ok) << c.start << c.price;
    EXPECT_EQ(e.Startprice.text, c.want_start) << c.start << c.price;
    EXPECT_EQ(e.Increase.text, c.want_increase) << c.start << c.price;
    EXPECT_EQ(e.price.text, c.want_price) << c.start << c.price;
    EXPECT_EQ(e.Sellstyle.item_index, c.want_style) << c.start << c.price;
  }
}

TEST_F(Open, BulkFieldsGoIntoTheEditor) {
  TForm2& e = t.app->form2();
  e.description.set_text("Kuvaus");
  e.zipcode.text = "33100";
  e.Deliverystyle1.checked = true;
  e.Sellstyle.item_index = 0;
  e.Startprice.text = "5";
  e.Increase.text = "0.5";
  BulkFields b;
  b.lkk = true;
  b.lisays_kuvaukseen = "Lis\xe4ys";
  b.mpn = true;
  b.postinumero = "NuLL";
  b.mtk = true;
  b.toimituskulut = "5,5";
  b.mkl = true;
  b.kuntoluokitus = 1;
  b.mtt = true;
  b.deliverystyle[2] = true;
  b.mov = true;
  b.osasto = "Kirjat";
  b.osastoid = "3105";
  b.mkt = true;
  b.kauppatapa = 1;
  // The addition is appended after the old text, each followed by "&shy;". Postal code "NuLL" sets
  // abroad and empties the zip code, "5,5" becomes "5.5", kuntoluokitus 1 selects item 2, and
  // deliverystyle[2] checks Deliverystyle3 and clears Deliverystyle1. kauppatapa 1 turns the 5 +
  // 0.5 auction into buy-now 5.50.
  EXPECT_TRUE(f.siirra_ryhmamuokkaus(b));
  EXPECT_EQ(e.description.text(), "Kuvaus&shy;Lis\xe4ys&shy;");
  EXPECT_TRUE(e.islocationabroad.checked);
  EXPECT_EQ(e.zipcode.text, "");
  EXPECT_EQ(e.Deliveryprice.text, "5.5");
  EXPECT_EQ(e.Classification.item_index, 2);
  EXPECT_FALSE(e.Deliverystyle1.checked);
  EXPECT_TRUE(e.Deliverystyle3.checked);
  EXPECT_EQ(e.category.text, "3105");
  EXPECT_EQ(e.categorytext.text, "Kirjat");
  EXPECT_EQ(e.Sellstyle.item_index, 2);
  EXPECT_EQ(e.price.text, "5.50");

  // A postal code of its own brings the listing home; a price that cannot be read fails.
  BulkFields home;
  home.mpn = true;
  home.postinumero = "00100";
  home.mkt = true;
  home.kauppatapa = 0;
  e.price.text = "abc";
  // The call returns false because of the unreadable price, yet the postal code fields checked
  // below have already been changed.
  EXPECT_FALSE(f.siirra_ryhmamuokkaus(home));
  EXPECT_FALSE(e.islocationabroad.checked);
  EXPECT_EQ(e.zipcode.text, "00100");
}

TEST_F(Open, ExportEscapesMarketplaceTextAndKeepsTheChosenColumns) {
  fill({{"<b>Kello</b> & \"muuta\"", "Avoin", "01.03 10:00"}});
  sg.set_cell(ocol::Huutaja, 1, "<script>x</script>");
  f.valitut[ocol::Huutaja] = true;
  const std::string html = f.export_html();
  // Both the title and the Huutaja cell are entity-escaped, so no raw script tag reaches the page.
  // The row number cell reads "1.".
  EXPECT_NE(html.find("&lt;b&gt;Kello&lt;/b&gt; &amp; &quot;muuta&quot;"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("<TD><P ALIGN=LEFT>1.</P></TD>"), std::string::npos);

  const std::string base = t.dir.folder() + "lista";
  // A name that ends in ".htm" gets ".html" appended, while ".HTML" is kept as given. The written
  // file is the exported text plus a trailing CRLF.
  EXPECT_EQ(f.SaveToHTml(base + ".htm"), base + ".htm.html");
  std::string written;
  ASSERT_TRUE(read_file(base + ".htm.html", written));
  EXPECT_EQ(written, html + "\r\n");
  EXPECT_EQ(f.SaveToHTml(base + ".HTML"), base + ".HTML");

  // The chooser: a click flips a column; CSV keeps the grid's order.
  f.sg4MouseDown(1, 0);  // "Kohde" off
  EXPECT_FALSE(f.valitut[ocol::Kohde]);
  // The column turned off draws red, and a column still chosen draws green.
  EXPECT_EQ(f.sg4DrawCell(1, 0).font_color, clRed);
  EXPECT_EQ(f.sg4DrawCell(3, 0).font_color, clGreen);
  t.dialogs.files.push_back({true, base + ".csv", 1});
  f.xb2Click();
  f.XiButton8Click();
  EXPECT_FALSE(f.tallennus.visible);
  std::string csv;
  ASSERT_TRUE(read_file(base + ".csv", csv));
  // The CSV is written through the queued file dialog answer. Its first line lacks Kohde, and the
  // chosen columns keep the grid's order.
  EXPECT_EQ(csv.substr(0, csv.find('\r')).find("Kohde"), std::string::npos);
  EXPECT_LT(csv.find("Kohteen nimi"), csv.find("Huutaja"));

  // "Tallenna HTML ja avaa" opens the page written.
  t.dialogs.files.push_back({true, base + "2", 2});
  f.htmlnappi2Click();
  ASSERT_EQ(t.shell.opened.size(), 1u);
  // A path without an extension gets ".html", and the written file is the one opened.
  EXPECT_EQ(t.shell.opened[0], base + "2.html");
  EXPECT_TRUE(file_exists(base + "2.html"));

  // Printing shows the same page in the print preview and holds this window meanwhile.
  f.XiButton9Click();
  EXPECT_EQ(t.app->form6().mode, TForm6::Mode::Print);
  // Printing switches form6 to Print mode and disables this window.
  EXPECT_FALSE(f.enabled);
}

TEST_F(Open, EditsAskBeforeReplacingWhatTheEditorHolds) {
  fill({{"Kello", "Avoin", "01.03 10:00"}});
  TForm2& e = t.app->form2();
  e.Show();
  e.Title.text = "Uusi kohde, kesken";
  sg.current_row = 1;
  t.dialogs.answers.push_back(DialogResult::No);
  // The editor is showing an unsaved title, so the user is asked first. Answering No keeps the
  // editor's content, leaves it visible and records no edited row.
  f.XiButton11Click();
  EXPECT_EQ(t.dialogs.last(), "Listaeditorissa on tallentamaton kohde.\r\n\r\nKorvataanko se?");
  EXPECT_EQ(e.Title.text, "Uusi kohde, kesken");
  EXPECT_TRUE(e.visible);
  EXPECT_EQ(f.edited_row, 0);

  // A row with bids is refused before anything is asked.
  sg.set_cell(ocol::Huutoja, 1, "3");
  const std::size_t shown = t.dialogs.shown.size();
  f.XiButton11Click();
  // Only the refusal is shown: no question is added and no queued answer is used.
  EXPECT_EQ(t.dialogs.shown.size(), shown + 1);
  EXPECT_EQ(t.dialogs.last(), "Kohdetta ei voi muokata, jos siin\xe4 on huutoja!");
}
