// The bulk edit: the description addition, the checks of the fields, the writes into the
// marked rows of the queue and the closed listings, the undo, and the window itself.
#include <gtest/gtest.h>

#include "app/app.h"
#include "bulk/bulk_apply.h"
#include "bulk/tform11.h"
#include "editor/tform3.h"
#include "listing/listing_row.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "queue/tform1.h"
#include "test_app.h"

namespace {
// M is the marker that tee_lisays_2 places on both sides of an addition. The "&SHY;" case shows
// that it also finds the marker in other letter cases and keeps those spellings when replacing.
const std::string M = "&shy;";

// An addition is appended wrapped in M on both sides. An existing wrapped addition is replaced, or
// removed together with both markers when the new addition is empty. In the cases a pair that ends
// the text or is followed by "<br>" or "</p>" is taken as the addition. A single marker, or a pair
// followed by word letters, is kept as text, and the addition is then appended after it. M+M with
// "X" shows an empty addition being replaced.
TEST(DescriptionAddition, PutInReplacedOrRemoved) {
  struct Case {
    std::string description, addition, expected;
  };
  const Case cases[] = {
      {"Kirja", "ALE", "Kirja" + M + "ALE" + M},
      {"Kirja", "", "Kirja"},
      {"Kirja" + M + "ALE" + M + "<br>loppu", "Uusi", "Kirja" + M + "Uusi" + M + "<br>loppu"},
      {"Kirja" + M + "ALE" + M + "<br>loppu", "", "Kirja<br>loppu"},
      {"Kirja&SHY;ALE&Shy;", "Uusi", "Kirja&SHY;Uusi&Shy;"},
      // Lone or extra soft hyphens belong to the text: nothing between them goes.
      {"auto" + M + "mobiili", "ALE", "auto" + M + "mobiili" + M + "ALE" + M},
      {"auto" + M + "mobiili", "", "auto" + M + "mobiili"},
      {"a" + M + "b" + M + "c" + M + "d", "ALE", "a" + M + "b" + M + "c" + M + "d" + M + "ALE" + M},
      {"a" + M + "b" + M + "c" + M + "d", "", "a" + M + "b" + M + "c" + M + "d"},
      {M + M, "X", M + "X" + M},
      // Two soft hyphens of the text itself, inside words, are no addition: nothing of
      // the text between them goes.
      {"Hieno" + M + "kuntoinen polku" + M + "py\xf6r\xe4", "ALE",
       "Hieno" + M + "kuntoinen polku" + M + "py\xf6r\xe4" + M + "ALE" + M},
      {"Hieno" + M + "kuntoinen polku" + M + "py\xf6r\xe4", "",
       "Hieno" + M + "kuntoinen polku" + M + "py\xf6r\xe4"},
      {"ty\xf6" + M + "\xe4ly", "ALE", "ty\xf6" + M + "\xe4ly" + M + "ALE" + M},
      // An addition after such soft hyphens is still the one replaced or removed.
      {"auto" + M + "mobiili" + M + "ALE" + M, "Uusi", "auto" + M + "mobiili" + M + "Uusi" + M},
      {"auto" + M + "mobiili" + M + "ALE" + M + "</p>", "", "auto" + M + "mobiili</p>"},
      {"a" + M + "b" + M + "c" + M + "d" + M + "ALE" + M, "", "a" + M + "b" + M + "c" + M + "d"},
  };
  // Each failure prints the description and the addition.
  for (const Case& c : cases)
    EXPECT_EQ(tee_lisays_2(c.description, c.addition), c.expected)
        << c.description << " + " << c.addition;

  // Added, replaced, removed: the description is back as it was.
  const std::string original = "<p>Hyv\xe4 kunto</p>";
  // Adding, then replacing with a second text, then removing with "" restores the original
  // exactly, markers included.
  const std::string once = tee_lisays_2(original, "Postikulut 5 e");
  const std::string twice = tee_lisays_2(once, "Nouto Turusta");
  EXPECT_EQ(twice, original + M + "Nouto Turusta" + M);
  EXPECT_EQ(tee_lisays_2(twice, ""), original);
}

// Each case ticks boxes and fills their fields. bulk_field_error gives "" when every ticked field
// passes, otherwise the message of the first failing check. From the cases: the delivery cost
// takes a decimal comma or an empty value but not 250 or words; palauteraja must be a whole number
// up to 200; alvp must be present and below 100; aukiolo runs from 0.1 to 120 inclusive;
// postinumero "NULL" passes, while empty, four digits or a letter each get their own message; mov
// ticked without a category fails.
TEST(BulkChecks, FirstFailingFieldGivesItsMessage) {
  using Set = void (*)(BulkFields&);
  struct Case {
    Set set;
    std::string message;
  };
  const std::string kulut = "Toimituskulujen tulee olla desimaaliluku!";
  const std::string palaute = "Palauterajan tulee olla kokonaisluku (0-200)";
  const std::string alv = "Alv prosentti tulee olla luku (0-99)";
  const std::string aukiolo = "Aukiolon tulee olla desimaaliluku (0.1 - 120)";
  const std::string pituus = "Postinumeron tulee olla 5 merkki\xe4 pitk\xe4!";
  const Case cases[] = {
      {[](BulkFields& f) { f.mtk = true, f.toimituskulut = "5,5"; }, ""},
      {[](BulkFields& f) { f.mtk = true, f.toimituskulut = ""; }, ""},
      {[](BulkFields& f) { f.mtk = true, f.toimituskulut = "250"; }, kulut},
      {[](BulkFields& f) { f.mtk = true, f.toimituskulut = "viisi"; }, kulut},
      {[](BulkFields& f) { f.mpr = true, f.palauteraja = "200"; }, ""},
      {[](BulkFields& f) { f.mpr = true, f.palauteraja = "201"; }, palaute},
      {[](BulkFields& f) { f.mpr = true, f.palauteraja = "1.5"; }, palaute},
      {[](BulkFields& f) { f.mal = true, f.alvp = "25,5"; }, ""},
      {[](BulkFields& f) { f.mal = true, f.alvp = ""; }, alv},
      {[](BulkFields& f) { f.mal = true, f.alvp = "100"; }, alv},
      {[](BulkFields& f) { f.mao = true, f.aukiolo = "0,5"; }, ""},
      {[](BulkFields& f) { f.mao = true, f.aukiolo = "120"; }, ""},
      {[](BulkFields& f) { f.mao = true, f.aukiolo = "0.05"; }, aukiolo},
      {[](BulkFields& f) { f.mao = true, f.aukiolo = "121"; }, aukiolo},
      {[](BulkFields& f) { f.mao = true, f.aukiolo = ""; }, aukiolo},
      {[](BulkFields& f) { f.mpn = true, f.postinumero = "NULL"; }, ""},
      {[](BulkFields& f) { f.mpn = true, f.postinumero = "00100"; }, ""},
      {[](BulkFields& f) { f.mpn = true, f.postinumero = ""; },
       "Postinumero ei voi olla tyhj\xe4!"},
      {[](BulkFields& f) { f.mpn = true, f.postinumero = "0010"; }, pituus},
      {[](BulkFields& f) { f.mpn = true, f.postinumero = "0010a"; }, "Virheellinen postinumero!"},
      {[](BulkFields& f) { f.mov = true; }, "Valitse ensin osasto!"},
      // Fields whose boxes are not ticked are not looked at.
      {[](BulkFields& f) { f.toimituskulut = "250", f.alvp = "", f.postinumero = "x"; }, ""},
      // The first check in order wins.
      {[](BulkFields& f) { f.mov = f.mpn = f.mtk = true, f.toimituskulut = "-1"; }, kulut},
  };
  // The index identifies a failing case, since the lambdas carry no readable name.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    BulkFields f;
    cases[i].set(f);
    EXPECT_EQ(bulk_field_error(f), cases[i].message) << "case " << i;
  }
}

// A listing grid of four rows; rows 1, 2 and 4 are marked.
struct Rows : ::testing::Test {
  // Row 0 is the header; rows 1 to 4 hold the items. Row 3 gets an empty Valitse cell, which
  // leaves it unmarked.
  Grid sg{col::Count, 5};
  void SetUp() override {
    setup_listing_grid(sg);
    sg.set_row_count(5);
    const char* titles[] = {"Kirja", "Levy", "Lamppu", "Tuoli"};
    for (int r = 1; r <= 4; ++r) {
      sg.set_cell(col::Title, r, titles[r - 1]);
      sg.set_cell(col::Kpl, r, "1");
      sg.set_cell(col::Tyyli, r, "1");
      // Start prices 10, 20, 30 and 40, so the rows differ from one another.
      sg.set_cell(col::Lahtohinta, r, std::to_string(r * 10));
      sg.set_cell(col::Korotus, r, "1");
      sg.set_cell(col::Kuvaus, r, "kuvaus " + std::to_string(r));
      sg.set_cell(col::Kulut, r, "3.90");
      sg.set_cell(col::Kunto, r, "3");
      sg.set_cell(col::Postinumero, r, "20100");
      sg.set_cell(col::Ulkomaat, r, "0");
      sg.set_cell(col::Alv, r, "24");
      sg.set_cell(col::Toimitustavat, r, "10000");
      sg.set_cell(col::Maksutavat, r, "100000");
      sg.set_cell(col::Hintaehdotus, r, "1");
      sg.set_cell(col::Aukioloaika, r, "7");
      sg.set_cell(col::Valitse, r, r == 3 ? "" : "x");
    }
  }
};

// Every field is applied in one run, and each marked row must equal its old row with only the
// listed cells replaced. Flags become digit strings by position: deliverystyle with only [2] true
// gives "00100", and buystyle [0] and [5] give "100001". "5,5" is written as "5.5", and
// kuntoluokitus 4 as Kunto "5". "NuLL" empties Postinumero and sets Ulkomaat to "1". palauteraja
// goes to Minimifb, and the addition ends up in Kuvaus. Three rows change, and the undo records
// three.
TEST_F(Rows, EveryFieldWritesItsCellsIntoTheMarkedRowsOnly) {
  BulkFields f;
  // Each line uses the comma operator to tick a box and set its value in one statement.
  f.mtt = true, f.deliverystyle[0] = false, f.deliverystyle[2] = true;
  f.mmt = true, f.buystyle[0] = true, f.buystyle[5] = true;
  f.mov = true, f.osasto = "Navigaattorit", f.osastoid = "1074";
  f.mtk = true, f.toimituskulut = "5,5";
  f.mkl = true, f.kuntoluokitus = 4;
  f.mal = true, f.alvp = "25.5";
  f.mmv = true, f.marginaalivero = true;
  f.mpn = true, f.postinumero = "NuLL";
  f.she = true, f.hintaehdotukset = false;
  f.mpr = true, f.palauteraja = "5";
  f.mvt = true, f.tunnistautuminen = true;
  f.mao = true, f.aukiolo = "0,5";
  f.mte = true, f.toimitusehdot = "Postitus\r\nkahden p\xe4iv\xe4n kuluessa";
  f.mme = true, f.maksuehdot = "Tilisiirto";
  f.lkk = true, f.lisays_kuvaukseen = "ALE";
  const Grid before = sg;

  const BulkOutcome out = apply_bulk_fields(sg, f);
  EXPECT_EQ(out.changed, 3);
  EXPECT_TRUE(out.unconverted.empty());
  EXPECT_EQ(out.undo.rows.size(), 3u);
  for (int r = 1; r <= 4; ++r) {
    std::vector<std::string> expected = before.row(r);
    if (r != 3) {
      auto set = [&](int c, std::string v) {
        expected[static_cast<std::size_t>(c)] = std::move(v);
      };
      set(col::Toimitustavat, "00100");
      set(col::Maksutavat, "100001");
      set(col::Osasto, "Navigaattorit");
      set(col::OsastonId, "1074");
      set(col::Kulut, "5.5");
      set(col::Kunto, "5");
      set(col::Alv, "25.5");
      set(col::Marginaalivero, "1");
      set(col::Ulkomaat, "1");
      set(col::Postinumero, "");
      set(col::Hintaehdotus, "0");
      set(col::Minimifb, "5");
      set(col::Useauth, "1");
      set(col::Aukioloaika, "0.5");
      set(col::Toimitusehdot, "Postitus\r\nkahden p\xe4iv\xe4n kuluessa");
      set(col::Maksuehdot, "Tilisiirto");
      set(col::Kuvaus, "kuvaus " + std::to_string(r) + M + "ALE" + M);
    }
    EXPECT_EQ(sg.row(r), expected) << "row " << r;
  }

  // The opposite values of the two-way fields, and an empty delivery price.
  f = BulkFields{};
  f.mmv = true, f.mvt = true, f.she = true, f.hintaehdotukset = true;
  f.mpn = true, f.postinumero = "33100";
  f.mtk = true;
  apply_bulk_fields(sg, f);
  for (int r : {1, 2, 4}) {
    EXPECT_EQ(sg.cell(col::Marginaalivero, r), "");
    EXPECT_EQ(sg.cell(col::Useauth, r), "");
    EXPECT_EQ(sg.cell(col::Hintaehdotus, r), "1");
    EXPECT_EQ(sg.cell(col::Ulkomaat, r), "0");
    EXPECT_EQ(sg.cell(col::Postinumero, r), "33100");
    EXPECT_EQ(sg.cell(col::Kulut, r), "");
  }
  // Unmarked row 3 is untouched after both runs.
  EXPECT_EQ(sg.row(3), before.row(3));
}

TEST_F(Rows, SaleMethodConversions) {
  struct Case {
    const char *tyyli, *start, *increase, *buy_now;  // before
    int method;                                      // 1 buy-now, 0 auction
    const char *e_tyyli, *e_start, *e_increase, *e_buy_now;
  };
  const Case cases[] = {
      {"1", "10", "1", "", 1, "3", "", "", "11.00"},
      {"1", "0,5", "0.25", "", 1, "3", "", "", "0.75"},
      {"3", "", "", "25", 1, "3", "", "", "25"},        // keeps its buy-now price
      {"2", "10", "1", "25", 1, "3", "", "", "25"},     // so does an offer with buy-now
      {"1", "10", "1", "25", 1, "3", "", "", "11.00"},  // an auction's stray price is not one
      {"3", "", "", "20", 0, "1", "19.00", "1.00", ""},
      {"3", "", "", "20.00", 0, "1", "19.00", "1.00", ""},
      {"3", "", "", "0.5", 0, "1", "0.45", "0.05", ""},
      {"3", "", "", "3000", 0, "1", "2950.00", "50.00", ""},
      {"3", "8", "0.5", "20", 0, "1", "8", "0.5", ""},  // keeps both prices
      {"1", "", "1", "20", 0, "1", "19.00", "1.00", ""},
  };
  for (const Case& c : cases) {
    sg.set_cell(col::Tyyli, 1, c.tyyli);
    sg.set_cell(col::Lahtohinta, 1, c.start);
    sg.set_cell(col::Korotus, 1, c.increase);
    sg.set_cell(col::OstaHeti, 1, c.buy_now);
    BulkFields f;
    f.mkt = true, f.kauppatapa = c.method;
    const BulkOutcome out = apply_bulk_fields(sg, f);
    const std::string what = std::string(c.tyyli) + "/" + c.start + "/" + c.increase + "/" +
                             c.buy_now + " -> " + std::to_string(c.method);
    EXPECT_TRUE(out.unconverted.empty()) << what;
    EXPECT_EQ(sg.cell(col::Tyyli, 1), c.e_tyyli) << what;
    EXPECT_EQ(sg.cell(col::Lahtohinta, 1), c.e_start) << what;
    EXPECT_EQ(sg.cell(col::Korotus, 1), c.e_increase) << what;
    EXPECT_EQ(sg.cell(col::OstaHeti, 1), c.e_buy_now) << what;
  }
}

// There are three runs from the same start. In the first, row 1 loses its increase and cannot
// become buy-now. In the second, row 2 becomes buy-now with a price that is not a number. In the
// third, row 2 holds 3 pieces and is reported in many_pieces instead of unconverted. Each time the
// refused row is skipped whole, including the delivery cost, while the other two marked rows take
// both changes.
TEST_F(Rows, RowWhosePricesCannotBeReadStaysAsItWas) {
  const Grid start = sg;
  struct Case {
    int method, row;
    const char* quantity;  // of the buy-now row 2
  };
  // To buy-now, row 1: an auction without an increase; to an auction, row 2: buy-now
  // whose price is not a number, or of three pieces, which no auction sells.
  for (const Case c : {Case{1, 1, "1"}, Case{0, 2, "1"}, Case{0, 2, "3"}}) {
    sg = start;
    const bool many = std::string(c.quantity) != "1";
    if (c.row == 1) sg.set_cell(col::Korotus, 1, "");
    if (c.row == 2) {
      sg.set_cell(col::Tyyli, 2, "3");
      sg.set_cell(col::Lahtohinta, 2, "");
      sg.set_cell(col::Korotus, 2, "");
      sg.set_cell(col::OstaHeti, 2, many ? "20.00" : "hinta");
      sg.set_cell(col::Kpl, 2, c.quantity);
    }
    const Grid before = sg;
    BulkFields f;
    f.mkt = true, f.kauppatapa = c.method;
    f.mtk = true, f.toimituskulut = "7";
    const BulkOutcome out = apply_bulk_fields(sg, f);
    EXPECT_EQ(out.changed, 2);
    // The ternary picks which list must hold just the refused row and which must stay empty.
    EXPECT_EQ(many ? out.many_pieces : out.unconverted, (std::vector<int>{c.row}));
    EXPECT_TRUE((many ? out.unconverted : out.many_pieces).empty());
    EXPECT_EQ(sg.row(c.row), before.row(c.row));
    EXPECT_EQ(sg.cell(col::Kulut, 4), "7");
    EXPECT_EQ(sg.cell(col::Tyyli, 4), c.method == 1 ? "3" : "1");
  }
}

// Row 2's title is 58 characters long, and adding the word to it is refused and reported in
// title_too_long. Row 4 already ends with the word and does not get it twice.
TEST_F(Rows, SaleWordInTitlesAddedOnceAndRemoved) {
  sg.set_cell(col::Title, 2, std::string(58, 'k'));
  sg.set_cell(col::Title, 4, "Tuoli ALE");
  const Grid before = sg;
  BulkFields f;
  f.mot = true, f.otsikkosana = "ALE";
  f.mtk = true, f.toimituskulut = "4";
  BulkOutcome out = apply_bulk_fields(sg, f);
  EXPECT_EQ(out.title_too_long, (std::vector<int>{2}));
  EXPECT_EQ(sg.cell(col::Title, 1), "Kirja ALE");
  EXPECT_EQ(sg.cell(col::Title, 2), std::string(58, 'k'));
  EXPECT_EQ(sg.cell(col::Kulut, 2), "4");  // the rest of the change still reaches it
  EXPECT_EQ(sg.cell(col::Title, 3), "Lamppu");
  EXPECT_EQ(sg.cell(col::Title, 4), "Tuoli ALE");

  // otsikkotapa 1 removes the word together with its leading space.
  f.otsikkotapa = 1;
  out = apply_bulk_fields(sg, f);
  EXPECT_EQ(sg.cell(col::Title, 1), "Kirja");
  EXPECT_EQ(sg.cell(col::Title, 4), "Tuoli");

  f = BulkFields{};
  // A word of two characters fails the check, before any row is touched.
  f.mot = true, f.otsikkosana = "AL";
  EXPECT_EQ(bulk_field_error(f), "Teksti on oltava v\xe4hint\xe4\xe4n 3 merkki\xe4");
}

// undo_bulk_change returns how many rows it restored, here all three marked rows.
TEST_F(Rows, UndoPutsBackWhatTheChangeWrote) {
  const Grid before = sg;
  BulkFields f;
  f.mtk = true, f.toimituskulut = "6";
  f.mkl = true, f.kuntoluokitus = 0;
  f.lkk = true, f.lisays_kuvaukseen = "ALE";
  BulkOutcome out = apply_bulk_fields(sg, f);
  EXPECT_EQ(undo_bulk_change(sg, out.undo), 3);
  EXPECT_EQ(sg.row(1), before.row(1));
  EXPECT_EQ(sg.row(4), before.row(4));

  // Rows moved or unmarked since are found; a row edited since is left alone.
  out = apply_bulk_fields(sg, f);
  sg.swap_rows(1, 4);
  sg.set_cell(col::Valitse, 1, "");
  sg.set_cell(col::Title, 2, "Levy (muokattu)");
  EXPECT_EQ(undo_bulk_change(sg, out.undo), 2);
  EXPECT_EQ(sg.cell(col::Kulut, 1), "3.90");
  EXPECT_EQ(sg.cell(col::Kuvaus, 1), "kuvaus 4");
  EXPECT_EQ(sg.cell(col::Valitse, 1), "");
  EXPECT_EQ(sg.cell(col::Kulut, 4), "3.90");
  EXPECT_EQ(sg.cell(col::Kulut, 2), "6");

  // A change that writes what the rows already hold leaves nothing to undo.
  sg = before;
  // Every row already holds 3.90.
  f = BulkFields{};
  f.mtk = true, f.toimituskulut = "3.90";
  EXPECT_TRUE(apply_bulk_fields(sg, f).undo.empty());
}

// The window over the program's grids.
struct Window : ::testing::Test {
  // TestApp builds the application; the references into it are bound in member order, after t.
  TestApp t;
  TForm11& w = t.app->form11();
  TForm1& main = t.app->form1();
  TForm5& closed = t.app->form5();

  // rows+1 leaves room for header row 0, and only the first marked rows get "x".
  static void fill(Grid& sg, int rows, int marked) {
    sg.set_row_count(rows + 1);
    for (int r = 1; r <= rows; ++r) {
      sg.set_cell(col::Title, r, "Kohde " + std::to_string(r));
      sg.set_cell(col::Tyyli, r, "1");
      sg.set_cell(col::Lahtohinta, r, "10");
      sg.set_cell(col::Korotus, r, "1");
      sg.set_cell(col::Kulut, r, "2");
      sg.set_cell(col::Valitse, r, r <= marked ? "x" : "");
    }
  }
  // The box is flipped before mttClick runs, so the handler sees the new state; every box goes
  // through this one handler.
  void tick(CheckBox& box) {
    box.checked = !box.checked;
    w.mttClick(box);
  }
};

// With no row marked, the button only shows a message and the window stays hidden.
TEST_F(Window, OpensOverTheQueueWithEveryBoxUnticked) {
  main.XiButton6Click();
  EXPECT_EQ(t.dialogs.last(), "Yht\xe4\xe4n kohdetta ei ole valittu..");
  EXPECT_FALSE(w.visible);

  fill(main.sg, 3, 2);
  w.mtk.checked = true;  // left from an earlier opening
  w.toimituskulut.text = "4.50";
  // Opening with marked rows disables main and points kohdetaulukko at its grid. It unticks boxes
  // left from before while keeping their texts, and leaves tee disabled until a box is ticked.
  main.XiButton6Click();
  EXPECT_TRUE(w.visible);
  EXPECT_FALSE(main.enabled);
  EXPECT_EQ(w.kohdetaulukko, &main.sg);
  EXPECT_FALSE(w.mtk.checked);
  EXPECT_FALSE(w.toimituskulut.enabled);
  EXPECT_EQ(w.toimituskulut.text, "4.50");  // values survive
  EXPECT_FALSE(w.tee.enabled);
  EXPECT_TRUE(w.mao.enabled);
  EXPECT_EQ(w.lisays_kuvaukseen.text(), TForm11::instruction);
  EXPECT_TRUE(w.lisays_kuvaukseen.read_only);

  // Ticking lkk clears the instruction and makes the text editable; unticking brings it back. mtt
  // enables the delivery controls, while Deliverystyle2 and Buystyle4 stay hidden.
  tick(w.lkk);
  EXPECT_TRUE(w.tee.enabled);
  EXPECT_EQ(w.lisays_kuvaukseen.text(), "");
  EXPECT_FALSE(w.lisays_kuvaukseen.read_only);
  tick(w.mtt);
  EXPECT_TRUE(w.toimitus.enabled && w.Deliverystyle1.enabled && w.Deliverystyle3.enabled);
  EXPECT_FALSE(w.Deliverystyle2.visible || w.Buystyle4.visible);
  tick(w.lkk);
  tick(w.mtt);
  EXPECT_EQ(w.lisays_kuvaukseen.text(), TForm11::instruction);
  EXPECT_FALSE(w.toimitus.enabled);
  EXPECT_FALSE(w.tee.enabled);

  // XiButton3Click closes the window and re-enables main.
  w.XiButton3Click();
  EXPECT_FALSE(w.visible);
  EXPECT_TRUE(main.enabled);
}

// A failing check (mov without a category, after a valid cost) shows its message, keeps the window
// and main's disabled state, and touches no row or list_modified.
TEST_F(Window, AFailingCheckKeepsTheWindowAndTheRows) {
  fill(main.sg, 3, 3);
  const Grid before = main.sg;
  main.XiButton6Click();
  tick(w.mtk);
  w.toimituskulut.text = "5,5";
  tick(w.mov);
  w.teeClick();
  EXPECT_EQ(t.dialogs.last(), "Valitse ensin osasto!");
  EXPECT_TRUE(w.visible);
  EXPECT_FALSE(main.enabled);
  EXPECT_FALSE(main.list_modified);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(main.sg.row(r), before.row(r));

  // Its own message box takes the focus without closing the window; another window of the
  // program does close it, unless it is the category chooser.
  t.dialogs.while_shown = [this] { w.FormDeactivate(); };
  w.teeClick();
  EXPECT_TRUE(w.visible);
  t.dialogs.while_shown = nullptr;
  // OsastoClick opens the chooser and disables the window, so a deactivation then does not hide
  // it.
  w.OsastoClick();
  EXPECT_TRUE(t.app->form3().visible);
  EXPECT_FALSE(w.enabled);
  w.FormDeactivate();
  EXPECT_TRUE(w.visible);

  // The chooser hands its category over and gives the window back.
  TForm3& chooser = t.app->form3();
  // Picking item 0 copies its text and the ListBox entry at the same index into Osasto and
  // osastoid.
  chooser.ListBox3.items = {"Navigaattorit"};
  chooser.ListBox.items = {"1074"};
  chooser.ListBox3.item_index = 0;
  chooser.ListBox3Click();
  EXPECT_FALSE(chooser.visible);
  EXPECT_TRUE(w.enabled && w.visible);
  EXPECT_EQ(w.Osasto.text, "Navigaattorit");
  EXPECT_EQ(w.osastoid.text, "1074");

  // With the chooser gone, a deactivation closes the window and re-enables main.
  w.FormDeactivate();
  EXPECT_FALSE(w.visible);
  EXPECT_TRUE(main.enabled);
}

TEST_F(Window, QueueChangeIsCountedMarkedModifiedAndUndone) {
  // Rows 1 to 3 are marked, and row 2 has no increase, so it cannot become buy-now. The change
  // reaches rows 1 and 3: 10+1 gives "11.00", and "5,5" is written as "5.5". The count message
  // comes second to last, and the refusal naming row 2 comes last.
  fill(main.sg, 4, 3);
  main.sg.set_cell(col::Korotus, 2, "");  // cannot become buy-now
  const Grid before = main.sg;
  main.XiButton6Click();
  tick(w.mkt);
  w.kauppatapa.item_index = 1;
  tick(w.mtk);
  w.toimituskulut.text = "5,5";
  w.teeClick();
  EXPECT_FALSE(w.visible);
  EXPECT_TRUE(main.enabled);
  ASSERT_GE(t.dialogs.shown.size(), 2u);
  EXPECT_EQ(t.dialogs.shown[t.dialogs.shown.size() - 2], "Tietoja muutettu 2 kohteeseen!");
  EXPECT_NE(t.dialogs.last().find("(rivit 2)"), std::string::npos);
  EXPECT_TRUE(main.list_modified);
  EXPECT_EQ(main.sg.cell(col::OstaHeti, 1), "11.00");
  EXPECT_EQ(main.sg.cell(col::Kulut, 3), "5.5");
  EXPECT_EQ(main.sg.row(2), before.row(2));
  EXPECT_EQ(main.sg.row(4), before.row(4));
  EXPECT_TRUE(main.Kumoaryhmamuokkaus1.enabled);

  // Clearing the flag first shows that the undo sets it again.
  main.list_modified = false;
  main.KumoaryhmamuokkausClick();
  EXPECT_EQ(t.dialogs.last(), "Muutos kumottu 2 kohteesta.");
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(main.sg.row(r), before.row(r));
  EXPECT_TRUE(main.list_modified);
  EXPECT_FALSE(main.Kumoaryhmamuokkaus1.enabled);
  EXPECT_FALSE(w.can_undo(TForm11::Caller::queue));
}

// A change that finds every value in place records nothing, and the change before it can
// still be taken back.
TEST_F(Window, AChangeThatChangesNothingKeepsTheUndo) {
  // The second run writes 7.5 where 7.5 already stands, so the first run's undo survives and
  // brings Kulut back to "2".
  fill(main.sg, 3, 3);
  const Grid before = main.sg;
  for (int k = 0; k < 2; ++k) {
    main.XiButton6Click();
    tick(w.mtk);
    w.toimituskulut.text = "7.5";
    w.teeClick();
  }
  EXPECT_EQ(main.sg.cell(col::Kulut, 1), "7.5");
  EXPECT_TRUE(w.can_undo(TForm11::Caller::queue));
  EXPECT_TRUE(main.Kumoaryhmamuokkaus1.enabled);
  main.KumoaryhmamuokkausClick();
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(main.sg.row(r), before.row(r));
}

TEST_F(Window, AuctionOfManyPiecesIsRefusedAndTheRowsNamed) {
  // Rows 2 and 4 become buy-now with 2 pieces; converting to an auction refuses both and names
  // them, while rows 1 and 3 are already auctions.
  fill(main.sg, 4, 4);
  for (int r : {2, 4}) {
    main.sg.set_cell(col::Tyyli, r, "3");
    main.sg.set_cell(col::Lahtohinta, r, "");
    main.sg.set_cell(col::Korotus, r, "");
    main.sg.set_cell(col::OstaHeti, r, "15.00");
    main.sg.set_cell(col::Kpl, r, "2");
  }
  const Grid before = main.sg;
  main.XiButton6Click();
  tick(w.mkt);
  w.kauppatapa.item_index = 0;
  w.teeClick();
  EXPECT_EQ(main.sg.row(2), before.row(2));
  EXPECT_EQ(main.sg.row(4), before.row(4));
  EXPECT_EQ(t.dialogs.last(),
            "Kauppatapaa ei voitu muuttaa 2 kohteeseen, koska huutokaupassa myyd\xe4\xe4n vain "
            "yksi kappale (rivit 2, 4).\r\n\r\nN\xe4ihin kohteisiin ei tehty muutoksia.");
}

// Refused for every row: the reason comes first, then the count of none.
TEST_F(Window, AChangeRefusedForEveryRowGivesTheReasonFirst) {
  // Both marked rows lack an increase, so neither can become buy-now.
  fill(main.sg, 2, 2);
  for (int r : {1, 2}) main.sg.set_cell(col::Korotus, r, "");
  main.XiButton6Click();
  tick(w.mkt);
  w.kauppatapa.item_index = 1;
  w.teeClick();
  ASSERT_EQ(t.dialogs.shown.size(), 2u);
  EXPECT_EQ(t.dialogs.shown[0].rfind("Kauppatapaa ei voitu muuttaa 2 kohteeseen", 0), 0u)
      << t.dialogs.shown[0];
  EXPECT_EQ(t.dialogs.shown[1], "Tietoja muutettu 0 kohteeseen!");
}

// Opened from the closed listings, the window edits closed.sg only. kuntoluokitus index 2 writes
// Kunto "3", and "0,5" is written as "0.5". The queue grid, its flag and its undo are not touched.
TEST_F(Window, ClosedListingsGetTheChangeAndTheirOwnUndo) {
  fill(closed.sg, 2, 2);
  fill(main.sg, 2, 2);
  const Grid queue_before = main.sg;
  closed.Show();
  closed.XiButton2Click();
  EXPECT_TRUE(w.visible);
  EXPECT_EQ(w.caller(), TForm11::Caller::closed);
  EXPECT_FALSE(closed.enabled);
  tick(w.mkl);
  w.kuntoluokitus.item_index = 2;
  tick(w.mao);
  w.aukiolo.text = "0,5";
  w.teeClick();
  EXPECT_EQ(t.dialogs.last(), "Tietoja muutettu 2 kohteeseen!");
  EXPECT_TRUE(closed.enabled);
  EXPECT_EQ(closed.sg.cell(col::Kunto, 2), "3");
  EXPECT_EQ(closed.sg.cell(col::Aukioloaika, 2), "0.5");
  EXPECT_EQ(main.sg.row(1), queue_before.row(1));
  EXPECT_FALSE(main.list_modified);
  EXPECT_FALSE(w.can_undo(TForm11::Caller::queue));

  // On reopening, kumoa is shown and enabled. kumoaClick empties Kunto again, as fill left it, and
  // then disables itself.
  closed.XiButton2Click();
  EXPECT_TRUE(w.kumoa.enabled && w.kumoa.visible);
  w.kumoaClick();
  EXPECT_EQ(closed.sg.cell(col::Kunto, 2), "");
  EXPECT_TRUE(w.visible);  // the undo's own message does not close it
  EXPECT_FALSE(w.kumoa.enabled);
}

// For open listings, no grid is written; the ticked fields go to on_open_listings instead.
TEST_F(Window, OpenListingsGetTheFieldsHandedOverAndNoGridChanges) {
  fill(main.sg, 2, 2);
  fill(closed.sg, 2, 2);
  const Grid queue_before = main.sg, closed_before = closed.sg;
  std::vector<BulkFields> handed;
  // The callback checks visibility to prove the window is closed before it is called.
  w.on_open_listings = [&](const BulkFields& f) {
    EXPECT_FALSE(w.visible);  // closed before the edit run starts
    handed.push_back(f);
  };
  TForm9& open = t.app->form9();
  open.Show();
  w.mao.checked = true;  // left from a queue opening
  // naytalomake with Caller::open disables the caller, disables and unticks mao, disables mot, and
  // hides kumoa.
  w.naytalomake(TForm11::Caller::open);
  EXPECT_FALSE(open.enabled);
  EXPECT_FALSE(w.mao.enabled);
  EXPECT_FALSE(w.mao.checked);
  EXPECT_FALSE(w.mot.enabled);
  EXPECT_FALSE(w.kumoa.visible);

  tick(w.mpn);
  w.postinumero.text = "0010";
  // A failing check hands nothing over.
  w.teeClick();
  EXPECT_EQ(t.dialogs.last(), "Postinumeron tulee olla 5 merkki\xe4 pitk\xe4!");
  EXPECT_TRUE(handed.empty());

  w.postinumero.text = "null";
  tick(w.mmt);
  w.Buystyle3.checked = true;
  tick(w.lkk);
  w.lisays_kuvaukseen.set_text("ALE");
  tick(w.mkt);
  w.kauppatapa.item_index = 0;
  w.teeClick();
  ASSERT_EQ(handed.size(), 1u);
  const BulkFields& f = handed[0];
  // Only ticked boxes come through, postinumero is passed as typed, and Buystyle3 maps to
  // buystyle[2].
  EXPECT_TRUE(f.mpn && f.mmt && f.lkk && f.mkt);
  EXPECT_FALSE(f.mtt || f.mov || f.mtk || f.mkl || f.mal || f.mao || f.mte || f.mme || f.mot);
  EXPECT_EQ(f.postinumero, "null");
  EXPECT_TRUE(f.buystyle[2]);
  EXPECT_FALSE(f.buystyle[0]);
  EXPECT_EQ(f.lisays_kuvaukseen, "ALE");
  EXPECT_EQ(f.kauppatapa, 0);
  EXPECT_TRUE(open.enabled);
  // rfind at position 0 tests for a prefix, so no count message may have been shown.
  EXPECT_NE(t.dialogs.last().rfind("Tietoja muutettu", 0), 0u);
  for (int r = 1; r <= 2; ++r) {
    EXPECT_EQ(main.sg.row(r), queue_before.row(r));
    EXPECT_EQ(closed.sg.row(r), closed_before.row(r));
  }
}
}  // namespace
