/*
 * Tests TForm2 as the listing editor: the ordered checks of tarkistakentat and their messages, the
 * silent corrections made along the way, the exit handlers that normalise a field and colour it,
 * the enabling SellstyleClick applies per sale style, and XiButton4Click writing listings into
 * TForm1's grid sg. The Editor fixture opens a new listing through main.XiButton1Click, fills one
 * that the "accepted" case expects to pass with fill_valid, and clears dialogs. Each case then
 * changes one thing, and check() ties the boolean result to the dialogs: accepted exactly when no
 * dialog was shown. Free text helpers are tested at the end.
 */
#include "editor/tform2.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/tform7.h"
#include "editor/tform3.h"
#include "queue/tform1.h"
#include "test_app.h"

namespace {
// The settings window's paid-service box.
void set_plus(App& app, bool on) { app.form7().tuvoraplus.checked = on; }

// An acceptable auction, as a user fills it.
void fill_valid(TForm2& e) {
  // Starts from a fully cleared form so nothing from the previous case survives; SellstyleClick
  // applies style 0's enabling before the prices are typed.
  e.tyhjenna_lomake_kokonaan();
  e.Title.text = "Vanha radio";
  e.Sellstyle.item_index = 0;
  e.SellstyleClick();
  e.Classification.item_index = 3;
  e.categorytext.text = "Radiot";
  e.category.text = "333";
  e.Opendays.text = "7";
  e.description.set_text("Toimiva radio\r\nv. 1960");
  e.Startprice.text = "10";
  e.Increase.text = "1";
  e.zipcode.text = "00100";
  e.Deliveryprice.text = "5.90";
  e.deliveryterms.set_text("Postitse");
  e.paymentterms.set_text("Tilisiirrolla");
  e.Buystyle1.checked = true;
  e.Deliverystyle1.checked = true;
}

class Editor : public ::testing::Test {
 protected:
  TestApp t;
  TForm1& main = t.app->form1();
  TForm2& e = t.app->form2();
  void SetUp() override {
    main.XiButton1Click();
    fill_valid(e);
    t.dialogs.shown.clear();
  }
  // The message of the first failing rule, or "" when the listing is accepted.
  std::string check() {
    t.dialogs.shown.clear();
    const bool ok = e.tarkistakentat();
    // A refusal must show a dialog and an acceptance none; a mismatch fails here, not in the
    // caller.
    EXPECT_EQ(ok, t.dialogs.shown.empty());
    return ok ? std::string() : t.dialogs.last();
  }
};
}  // namespace

TEST_F(Editor, ValidationRules) {
  using Change = std::function<void(TForm2&)>;
  // Returns a change that sets only the sale style, for cases that combine it with other edits.
  auto style = [](int s) { return [s](TForm2& f) { f.Sellstyle.item_index = s; }; };
  // Style 1 needs start price, increase and buy-now price, with buy-now at least start + increase:
  // 10 + 1 = 11 accepts "11" and refuses "10.50".
  auto offer = [](const char* start, const char* inc, const char* buy) {
    return [=](TForm2& f) {
      f.Sellstyle.item_index = 1;
      f.Startprice.text = start;
      f.Increase.text = inc;
      f.price.text = buy;
    };
  };
  auto buy_now = [](TForm2& f) {
    f.Sellstyle.item_index = 2;
    f.price.text = "20";
  };
  const std::string price_q = "L\xe4ht\xf6hinta?";
  const std::string offer_q =
      "Ostaheti hinta oltava v\xe4hint\xe4\xe4n l\xe4ht\xf6hinta + minimikorotus!";
  const std::string zip_q = "Postinumero on pakollinen ja tulee olla 5 merkki\xe4 pitk\xe4!";
  const struct {
    const char* name;
    Change change;
    std::string message;
  } cases[] = {
      {"accepted", [](TForm2&) {}, ""},
      {"condition", [](TForm2& f) { f.Classification.item_index = 0; },
       "Kuntoluokitus on pakollinen!"},
      {"quantity 0", [](TForm2& f) { f.Quantity.text = "0"; }, "Myyntierien m\xe4\xe4r\xe4?"},
      {"quantity text", [](TForm2& f) { f.Quantity.text = "x"; }, "Myyntierien m\xe4\xe4r\xe4?"},
      {"quantity 3 auction", [](TForm2& f) { f.Quantity.text = "3"; },
       "Jos myyntier\xe4 >1, niin valitse pelkk\xe4 ostaheti!"},
      {"quantity 3 buy now",
       [&](TForm2& f) {
         // With buy now the quantity 3 is accepted, where the auction case just above refuses it.
         buy_now(f);
         f.Quantity.text = "3";
       },
       ""},
      {"auction increase", [](TForm2& f) { f.Increase.text = "0.005"; }, "Minimikorotus?"},
      {"auction start empty", [](TForm2& f) { f.Startprice.text = ""; }, price_q},
      {"auction start 0", [](TForm2& f) { f.Startprice.text = "0"; }, ""},
      {"offer increase", offer("10", "", "20"), "Minimikorotus?"},
      {"offer start", offer("", "1", "20"), price_q},
      {"offer buy now", offer("10", "1", ""), "Osta heti?"},
      {"offer below start+increase", offer("10", "1", "10.50"),
       "Ostaheti hinta oltava v\xe4hint\xe4\xe4n l\xe4ht\xf6hinta + minimikorotus!"},
      {"offer exact", offer("10", "1", "11"), ""},
      {"offer exact in cents", offer("0.1", "0.2", "0.3"), ""},
      {"offer below by a fraction of a cent", offer("10", "1", "10.996"), offer_q},
      {"offer increase above by a fraction of a cent", offer("10", "1.004", "11"), offer_q},
      {"offer huge start", offer("1e17", "1", "5"), offer_q},
      {"offer huger start", offer("1e300", "1", "5"), offer_q},
      {"offer exponent exact", offer("1e1", "1", "11.000"), ""},
      {"offer comma", offer("10,5", "1", "20"), price_q},  // never a runtime text
      {"buy now price",
       [](TForm2& f) {
         f.Sellstyle.item_index = 2;
         f.price.text = "";
       },
       "Osta heti?"},
      {"title", [](TForm2& f) { f.Title.text = ""; }, "Otsikko?"},
      {"zip 00000", [](TForm2& f) { f.zipcode.text = "00000"; }, zip_q},
      {"zip short", [](TForm2& f) { f.zipcode.text = "1234"; }, zip_q},
      {"zip letter", [](TForm2& f) { f.zipcode.text = "0010a"; }, "Virheellinen postinumero!"},
      {"zip abroad",
       [](TForm2& f) {
         // Ticking abroad skips the postal code checks, so the 4-digit code passes.
         f.zipcode.text = "1234";
         f.islocationabroad.checked = true;
       },
       ""},
      {"category", [](TForm2& f) { f.category.text = ""; }, "Osasto?"},
      {"open 0.1", [](TForm2& f) { f.Opendays.text = "0.1"; }, ""},
      {"open 0.09", [](TForm2& f) { f.Opendays.text = "0.09"; }, "Aukioloaika?"},
      {"open 121",
       [&](TForm2& f) {
         // 121 days are refused even for buy now, and 20 days without the paid service.
         buy_now(f);
         f.Opendays.text = "121";
       },
       "Aukioloaika?"},
      {"open 20 auction", [](TForm2& f) { f.Opendays.text = "20"; }, "Aukioloaika?"},
      {"open 20 buy now, no plus",
       [&](TForm2& f) {
         buy_now(f);
         f.Opendays.text = "20";
       },
       "Aukioloaika?"},
      {"empty paragraph", [](TForm2& f) { f.description.set_text("<p> </p>"); },
       "Kuvauksessa oltava teksti\xe4!"},
      {"payment", [](TForm2& f) { f.Buystyle1.checked = false; },
       "Valitse ainakin yksi maksutapa!"},
      {"hidden payment flag counts",
       [](TForm2& f) {
         // Buystyle4 alone satisfies the payment rule.
         f.Buystyle1.checked = false;
         f.Buystyle4.checked = true;
       },
       ""},
      {"delivery", [](TForm2& f) { f.Deliverystyle1.checked = false; },
       "Valitse ainakin yksi toimitustapa!"},
      {"delivery price", [](TForm2& f) { f.Deliveryprice.text = "abc"; }, "Toimituskulut?"},
      {"delivery price empty", [](TForm2& f) { f.Deliveryprice.text = ""; }, ""},
      {"first rule wins",
       [&](TForm2& f) {
         // Increase is checked before title, so the increase message comes first.
         style(0)(f);
         f.Title.text = "";
         f.Increase.text = "";
       },
       "Minimikorotus?"},
  };
  for (const auto& c : cases) {
    // Refilling each round keeps every case a single change from the accepted listing.
    fill_valid(e);
    c.change(e);
    EXPECT_EQ(check(), c.message) << c.name;
  }
}

// Out-of-range alv becomes "24", a negative Minfbvalue is emptied and quotes round the image name
// are dropped, all while the listing is accepted.
TEST_F(Editor, SilentCorrections) {
  e.alv.text = "150";
  e.Minfbvalue.text = "-3";
  e.image.text = "\"kuva.jpg\"";
  EXPECT_EQ(check(), "");
  EXPECT_EQ(e.alv.text, "24");
  EXPECT_EQ(e.Minfbvalue.text, "");
  EXPECT_EQ(e.image.text, "kuva.jpg");
  // Corrections made before a failing rule stay made.
  e.alv.text = "-1";
  e.Title.text = "";
  EXPECT_EQ(check(), "Otsikko?");
  EXPECT_EQ(e.alv.text, "24");
}

// With the paid service on, 20 days pass only for buy now, and 121 still fails.
TEST_F(Editor, LongOpenTimeOnlyForPlusBuyNow) {
  set_plus(*t.app, true);
  e.Opendays.text = "20";
  EXPECT_EQ(check(), "Aukioloaika?");  // an auction
  e.Sellstyle.item_index = 2;
  e.price.text = "20";
  EXPECT_EQ(check(), "");
  e.Opendays.text = "121";
  EXPECT_EQ(check(), "Aukioloaika?");
}

// Each row gives the typed text, the text after the exit handler and whether it should turn red.
// Commas become dots; 0.005 as increase is red, 0.01 black; an empty start price is red, while an
// empty Minfbvalue or postal code is black.
TEST_F(Editor, LeaveFieldNormalisation) {
  TForm2& form = e;
  const struct {
    Edit TForm2::*field;
    void (TForm2::*exit)();
    const char* typed;
    const char* text;
    bool red;
  } cases[] = {
      {&TForm2::Opendays, &TForm2::OpendaysExit, "2,5", "2.5", false},
      {&TForm2::Opendays, &TForm2::OpendaysExit, "0.05", "0.05", true},
      {&TForm2::Opendays, &TForm2::OpendaysExit, "15", "15", true},
      {&TForm2::Startprice, &TForm2::StartpriceExit, "2,50", "2.50", false},
      {&TForm2::Startprice, &TForm2::StartpriceExit, "", "", true},
      {&TForm2::Startprice, &TForm2::StartpriceExit, "0", "0", false},
      {&TForm2::price, &TForm2::priceExit, "abc", "abc", true},
      {&TForm2::Deliveryprice, &TForm2::DeliverypriceExit, "4,9", "4.9", false},
      {&TForm2::Increase, &TForm2::IncreaseExit, "0,005", "0.005", true},
      {&TForm2::Increase, &TForm2::IncreaseExit, "0.01", "0.01", false},
      {&TForm2::Minfbvalue, &TForm2::MinfbvalueExit, "", "", false},
      {&TForm2::Minfbvalue, &TForm2::MinfbvalueExit, "x", "x", true},
      {&TForm2::alv, &TForm2::alvExit, "25,5", "25.5", false},
      {&TForm2::alv, &TForm2::alvExit, "101", "101", true},
      {&TForm2::zipcode, &TForm2::zipcodeExit, "", "", false},
      {&TForm2::zipcode, &TForm2::zipcodeExit, "00000", "00000", true},
      {&TForm2::zipcode, &TForm2::zipcodeExit, "1234", "1234", true},
      {&TForm2::zipcode, &TForm2::zipcodeExit, "12a45", "12a45", true},
      {&TForm2::zipcode, &TForm2::zipcodeExit, "33100", "33100", false},
      {&TForm2::Quantity, &TForm2::QuantityExit, "2", "2", true},  // an auction
      {&TForm2::Quantity, &TForm2::QuantityExit, "0", "0", true},
  };
  for (const auto& c : cases) {
    Edit& f = form.*c.field;
    f.text = c.typed;
    // The colour is preset to the opposite of the expected one, so each case proves the handler
    // set it.
    f.font_color = c.red ? clBlack : clRed;
    (form.*c.exit)();
    EXPECT_EQ(f.text, c.text) << c.typed;
    EXPECT_EQ(f.font_color, c.red ? clRed : clBlack) << c.typed;
  }
  // numeric_enter turns the field black.
  TForm2::numeric_enter(e.Quantity);
  EXPECT_EQ(e.Quantity.font_color, clBlack);

  // "null" as the postal code means abroad.
  e.zipcode.text = "NULL";
  // The field is emptied, abroad is ticked and the postal code disabled; unticking and the click
  // handler enable the field and its label again.
  e.zipcodeExit();
  EXPECT_EQ(e.zipcode.text, "");
  EXPECT_TRUE(e.islocationabroad.checked);
  EXPECT_FALSE(e.zipcode.enabled);
  e.islocationabroad.checked = false;
  e.islocationabroadClick();
  EXPECT_TRUE(e.zipcode.enabled);
  EXPECT_TRUE(e.zipcode_label.enabled);

  // kenttienmuutos runs the checks of the filled fields only.
  e.Opendays.text = "1,5";
  e.Increase.text = "";
  e.Increase.font_color = clBlack;
  // Opendays "1,5" is normalised while the empty Increase keeps its black colour.
  e.kenttienmuutos();
  EXPECT_EQ(e.Opendays.text, "1.5");
  EXPECT_EQ(e.Increase.font_color, clBlack);
}

// Style 0 enables start and increase only, style 1 adds price and a red background, style 2
// enables quantity and price but not start. Quantity goes back to "1" except for style 2, and
// hintaehdotus is cleared only for style 0.
TEST_F(Editor, SaleMethodStates) {
  const struct {
    int style;
    bool quantity, price, start;
    Color background;
  } cases[] = {{0, false, false, true, clWhite},
               {1, false, true, true, clRed},
               {2, true, true, false, clWhite}};
  for (const auto& c : cases) {
    e.Quantity.text = "5";
    e.hintaehdotus.checked = true;
    e.Sellstyle.item_index = c.style;
    e.SellstyleClick();
    EXPECT_EQ(e.Quantity.enabled, c.quantity) << c.style;
    EXPECT_EQ(e.Quantity_label.enabled, c.quantity) << c.style;
    EXPECT_EQ(e.price.enabled, c.price) << c.style;
    EXPECT_EQ(e.Startprice.enabled, c.start) << c.style;
    EXPECT_EQ(e.Increase.enabled, c.start) << c.style;
    EXPECT_EQ(e.Sellstyle.color, c.background) << c.style;
    EXPECT_EQ(e.Quantity.text, c.style == 2 ? "5" : "1") << c.style;
    EXPECT_EQ(e.hintaehdotus.checked, c.style != 0) << c.style;
  }
}

TEST_F(Editor, NewListingsGoToTheQueue) {
  // The main window is disabled while the editor is open, and the grid starts with a header row
  // and one empty row.
  EXPECT_FALSE(main.enabled);
  EXPECT_EQ(e.caption, "Uusi kohde");
  EXPECT_EQ(e.XiButton4.caption, "Lis\xe4\xe4 kohde listaan");
  EXPECT_EQ(e.XiButton5.caption, "Lopeta kohteiden luominen");
  Grid& sg = main.sg;
  ASSERT_EQ(sg.row_count(), 2);
  // Set to 4 so the reset to 0 after adding can be seen.
  main.jarjestys.item_index = 4;

  fill_valid(e);
  e.Title.text = "Ensimm\xe4inen";
  e.Buystyle3.checked = e.Buystyle6.checked = e.Deliverystyle3.checked = true;
  e.marginaltax.checked = true;
  e.islocationabroad.checked = true;
  e.picture_files[0] = "a.jpg";
  e.picture_files[2] = "c.jpg";
  e.picture_count = 3;
  e.price.text = "99";  // an auction has no buy-now price
  e.Quantity.text = "1";
  e.XiButton4Click();
  EXPECT_EQ(t.dialogs.shown, std::vector<std::string>{});
  // The empty last row is reused.
  ASSERT_EQ(sg.row_count(), 2);
  // Tyyli is the style index plus one. Maksutavat holds one digit per Buystyle1..6, so 1, 3 and 6
  // give "101001", and Toimitustavat one per delivery style, "10100". The three picture slots join
  // with ";" and keep the empty middle one, and OstaHeti stays empty for an auction although price
  // was 99.
  const std::pair<int, const char*> cells[] = {
      {col::Kpl, "1"},
      {col::Tyyli, "1"},
      {col::Title, "Ensimm\xe4inen"},
      {col::Osasto, "Radiot"},
      {col::OsastonId, "333"},
      {col::Aukioloaika, "7"},
      {col::Kuvaus, "Toimiva radio\r\nv. 1960"},
      {col::Postinumero, "00100"},
      {col::Lahtohinta, "10"},
      {col::Korotus, "1"},
      {col::OstaHeti, ""},
      {col::Kulut, "5.90"},
      {col::Toimitusehdot, "Postitse"},
      {col::Maksuehdot, "Tilisiirrolla"},
      {col::Kunto, "3"},
      {col::Maksutavat, "101001"},
      {col::Toimitustavat, "10100"},
      {col::Minimifb, ""},
      {col::Useauth, "0"},
      {col::Hintaehdotus, "0"},
      {col::Ulkomaat, "1"},
      {col::Image, "a.jpg;;c.jpg"},
      {col::Imageurl, ""},
      {col::Valitse, "x"},
      {col::Tila, ""},
      {col::Alv, "24"},
      {col::Marginaalivero, "1"},
  };
  for (const auto& [c, v] : cells) EXPECT_EQ(sg.cell(c, 1), v) << listing_headers[c];
  EXPECT_TRUE(main.list_modified);
  EXPECT_EQ(main.jarjestys.item_index, 0);

  // The window stays open for the next listing: only the title and the pictures are gone.
  EXPECT_TRUE(e.visible);
  EXPECT_EQ(e.Title.text, "");
  EXPECT_EQ(e.categorytext.text, "Radiot");
  EXPECT_EQ(e.Startprice.text, "10");
  EXPECT_TRUE(e.Buystyle3.checked);
  EXPECT_EQ(e.picture_count, 0);
  EXPECT_EQ(e.XiPanel3.caption, "Ei kuvaa");
  EXPECT_TRUE(e.paneeli.visible);
  EXPECT_EQ(e.paneeli.caption, "Kohde lis\xe4tty listaan");

  // The notice goes after three ticks.
  for (int tick = 1; tick <= 3; ++tick) {
    EXPECT_TRUE(e.paneeli.visible) << tick;
    e.Timer1Timer();
  }
  EXPECT_FALSE(e.paneeli.visible);
  EXPECT_FALSE(e.Timer1.enabled);

  // A second listing, buy now with a quantity, gets a new row.
  e.Title.text = "Toinen";
  e.Sellstyle.item_index = 2;
  e.Quantity.text = "3";
  e.price.text = "15";
  e.XiButton4Click();
  // Buy now leaves start price and increase empty and writes the style as "3" and the quantity as
  // "3".
  ASSERT_EQ(sg.row_count(), 3);
  EXPECT_EQ(sg.cell(col::Title, 2), "Toinen");
  EXPECT_EQ(sg.cell(col::Kpl, 2), "3");
  EXPECT_EQ(sg.cell(col::Tyyli, 2), "3");
  EXPECT_EQ(sg.cell(col::Lahtohinta, 2), "");
  EXPECT_EQ(sg.cell(col::Korotus, 2), "");
  EXPECT_EQ(sg.cell(col::OstaHeti, 2), "15");
  EXPECT_EQ(sg.cell(col::Valitse, 2), "x");
  EXPECT_EQ(sg.cell(col::Title, 1), "Ensimm\xe4inen");

  // A refused listing writes nothing.
  e.Title.text = "";
  // The refused listing adds no row, so the count stays 3.
  e.XiButton4Click();
  EXPECT_EQ(t.dialogs.last(), "Otsikko?");
  EXPECT_EQ(sg.row_count(), 3);

  // Closing the editor enables the main window.
  e.XiButton5Click();
  EXPECT_FALSE(e.visible);
  EXPECT_TRUE(main.enabled);
}

// Row 2 of a three-row grid gets "old" plus its column number in each cell, with Valitse empty and
// Tila failed; editing it must change only the cells the editor writes.
TEST_F(Editor, EditedRowKeepsItsOtherCells) {
  Grid& sg = main.sg;
  sg.set_row_count(3);
  for (int c = 1; c < col::Count; ++c) sg.set_cell(c, 2, "old" + std::to_string(c));
  sg.set_cell(col::Valitse, 2, "");
  sg.set_cell(col::Tila, 2, "Virhe!");
  main.edited_queue_row = 2;
  e.set_edit_mode();
  main.enabled = false;
  e.Show();
  fill_valid(e);
  e.XiButton4Click();
  // These columns are not written by the editor and keep their old values.
  for (int c :
       {col::Kohde, col::Sulkeutunut, col::UusiId, col::Paikkakunta, col::Imageid, col::Katsottu})
    EXPECT_EQ(sg.cell(c, 2), "old" + std::to_string(c)) << listing_headers[c];
  EXPECT_EQ(sg.cell(col::Title, 2), "Vanha radio");
  // Unlike a new row, an edited row is not marked "x".
  EXPECT_EQ(sg.cell(col::Valitse, 2), "");
  // A failed row with a new number stays failed, so the next run asks about that listing.
  EXPECT_EQ(sg.cell(col::Tila, 2), "Virhe!");
  // No row is added; the editor closes and the main window is enabled again, with the fields still
  // filled.
  EXPECT_EQ(sg.row_count(), 3);
  EXPECT_FALSE(e.visible);
  EXPECT_TRUE(main.enabled);
  EXPECT_EQ(e.Title.text, "Vanha radio");
}

TEST_F(Editor, ClearingTheForm) {
  e.image.text = "kuva.jpg";
  e.picture_count = 1;
  // Clearing resets fields to their defaults but keeps the pictures; only XiButton8Click drops
  // them and resets the caption.
  e.tyhjennalomake();
  EXPECT_EQ(e.Title.text, "");
  EXPECT_EQ(e.categorytext.text, "Valitse");
  EXPECT_EQ(e.category.text, "");
  EXPECT_EQ(e.Opendays.text, "3");
  EXPECT_EQ(e.Quantity.text, "1");
  EXPECT_EQ(e.alv.text, "24");
  EXPECT_EQ(e.Minfbvalue.text, "");
  EXPECT_TRUE(e.hintaehdotus.checked);
  EXPECT_FALSE(e.Buystyle1.checked);
  EXPECT_EQ(e.Classification.item_index, 0);
  EXPECT_EQ(e.image.text, "kuva.jpg");
  EXPECT_EQ(e.picture_count, 1);
  e.XiButton8Click();
  EXPECT_EQ(e.image.text, "");
  EXPECT_EQ(e.picture_count, 0);
  EXPECT_EQ(e.Kuvatieto.caption, "Kuva 0/0");
}

TEST(EditorText, TwoDecimals) {
  // Pads to two decimals: "5" gives "5.00" and ".5" gives "0.50"; empty text is left as is, and so
  // is "12." with its trailing dot.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"5", "5.00"}, {".5", "0.50"}, {"5.5", "5.50"}, {"5.55", "5.55"}, {"12.", "12."},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(lisaa_desimaalit(in), out) << in;
}

TEST(EditorText, HtmlBreaks) {
  // "<br>" goes before each CRLF, except in these texts already holding upper-case <BR> or <P>
  // tags, which stay unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"a\r\nb\r\nc", "a<br>\r\nb<br>\r\nc"},
      {"a<BR>\r\nb", "a<BR>\r\nb"},
      {"<P>a</P>\r\nb", "<P>a</P>\r\nb"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(with_html_breaks(in), out) << in;
}

TEST(EditorText, OtherListingsLink) {
  // The link is the base plus "hakutulos/sellernro/" and the id, plus "/category/" and the
  // category only when a category is given and the flag is true; a false flag gives the same text
  // as no category.
  EXPECT_EQ(muut_kohteet_html("https://www.tuvora.fi/", "1234", "1074", true),
            "<P>Muut kohteeni osastossa n\xe4"
            "et <a href=\"https://www.tuvora.fi/hakutulos/"
            "sellernro/1234/category/1074\"><FONT COLOR=\"BLUE\">t\xe4st\xe4 linkist\xe4!</FONT>"
            "</a></P>");
  EXPECT_EQ(muut_kohteet_html("W/", "1234", "", true),
            "<P>Muut kohteeni n\xe4"
            "et <a href=\"W/hakutulos/sellernro/1234\"><FONT "
            "COLOR=\"BLUE\">t\xe4st\xe4 linkist\xe4!</FONT></a></P>");
  EXPECT_EQ(muut_kohteet_html("W/", "1", "5", false), muut_kohteet_html("W/", "1", "", true));
}

TEST_F(Editor, DescriptionThroughTheClipboard) {
  e.description.set_text("alku\r\nloppu");
  t.clipboard.value = "oma";
  // Inserting at 4 puts the 8 characters right after "alku", moves the selection start to 4 + 8 =
  // 12, and leaves the user's clipboard text in place.
  e.description_sel_start = 4;  // the end of the first line
  e.description_sel_length = 0;
  e.insert_into_description("<b>X</b>");
  EXPECT_EQ(e.description.text(), "alku<b>X</b>\r\nloppu");
  EXPECT_EQ(t.clipboard.value, "oma");
  EXPECT_EQ(e.description_sel_start, 12);

  e.select_all_description();
  e.Kopioi1Click();
  EXPECT_EQ(t.clipboard.value, "alku<b>X</b>\r\nloppu");
  // Cutting the first 4 characters puts "alku" on the clipboard; pasting over the 8-character
  // "<b>X</b>" then restores the original text.
  e.description_sel_start = 0;
  e.description_sel_length = 4;
  e.Leikkaa1Click();
  EXPECT_EQ(t.clipboard.value, "alku");
  EXPECT_EQ(e.description.text(), "<b>X</b>\r\nloppu");
  e.description_sel_start = 0;
  e.description_sel_length = 8;
  e.Liita1Click();
  EXPECT_EQ(e.description.text(), "alku\r\nloppu");

  e.ensure_html_breaks();
  EXPECT_EQ(e.description.text(), "alku<br>\r\nloppu");

  // Without a user name there is no seller number to link to.
  main.userid.text = "";
  // Without a user name the link is refused with a message and the description stays unchanged.
  e.MuutkohteetClick(false);
  EXPECT_EQ(t.dialogs.last(),
            "Linkki\xe4 ei voi lis\xe4t\xe4, koska k\xe4ytt\xe4j\xe4tunnus ei ole tiedossa");
  EXPECT_EQ(e.description.text(), "alku<br>\r\nloppu");
}

TEST_F(Editor, CategoryFieldsOpenTheChooser) {
  TForm3& chooser = t.app->form3();
  // Only Enter opens the chooser; the key 'a' does not, and the chooser then lists 23 entries.
  e.categoryKeyPress('a');
  EXPECT_FALSE(chooser.visible);
  e.categoryKeyPress('\r');
  EXPECT_TRUE(chooser.visible);
  EXPECT_EQ(chooser.ListBox1.items.size(), 23u);
}
