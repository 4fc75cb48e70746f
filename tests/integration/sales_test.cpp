/*
 * Integration tests that drive the sales window (TForm8) and the feedback window (TForm10) against
 * a sandbox marketplace whose store each test can edit through with_store. SetUp logs in before
 * every test, then each test fills form fields, runs a fetch or command, and checks grid cells,
 * dialogs, the clipboard, the store and the recorded requests. t->pump.hook runs whenever the app
 * pumps events, so tests read progress and grid state while a fetch is running. Faults and
 * recorded requests belong to the sandbox, so tests clear them before checking counts for a later
 * fetch.
 */
#include <algorithm>
#include <initializer_list>

#include "app/app.h"
#include "queue/tform1.h"
#include "sales/sales_files.h"
#include "sales/tform10.h"
#include "sales/tform8.h"
#include "sandbox_fixture.h"

using namespace sales;

namespace {
class SalesSandbox : public SandboxTest {
 protected:
  // The base SetUp runs first so the app and sandbox exist before login. Asserting that Log_out is
  // visible stops the test if login failed, since every fetch below needs a logged-in session.
  void SetUp() override {
    SandboxTest::SetUp();
    TForm1& f1 = app().form1();
    f1.userid.text = "demo";
    f1.password.text = "demo";
    f1.kirjaudu();
    ASSERT_TRUE(f1.Log_out.visible);
  }
  TForm8& f8() { return app().form8(); }
  TForm10& f10() { return app().form10(); }
  // Row 0 is the header, so the scan starts at 1. The title only has to start with title_start
  // (rfind at position 0), while the buyer key must match exactly. Returns -1 when nothing
  // matches, which the callers' ASSERT_GT(…, 0) turns into a failure.
  int row_of(const std::string& title_start, const std::string& key) {
    for (int r = 1; r < f8().sg.row_count(); ++r)
      if (f8().sg.cell(Nimi, r).rfind(title_start, 0) == 0 &&
          buyer_key(f8().sg.cell(Tunnus, r)) == key)
        return r;
    return -1;
  }
};
}  // namespace

TEST_F(SalesSandbox, FetchesEveryDealWithItsBuyer) {
  f8().Edit2.text = "50";
  f8().fetch_sales();
  EXPECT_FALSE(f8().progress.visible);
  // Six rows are the header plus the five seeded deals.
  EXPECT_EQ(f8().sg.row_count(), 6);  // five deals
  // One item bought by two buyers gives a row per buyer, each with its own quantity.
  const int a = row_of("Postimerkkikansio \"Suomi 1970\" & muuta (2 KPL)", "ostaja1");
  const int b = row_of("Postimerkkikansio \"Suomi 1970\" & muuta", "liisa_v");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(f8().sg.cell(Hinta, a), "8.00");
  EXPECT_EQ(f8().sg.cell(Muut, a), "Toimituskulut:4.50");
  EXPECT_EQ(f8().sg.cell(Nimi, b).find("KPL"), std::string::npos);
  // The buyer cell keeps one \r\n-terminated line per field, with empty lines where the buyer has
  // no data.
  EXPECT_EQ(f8().sg.cell(Ostaja, b), "liisa virtanen\r\n\r\n\r\n20100 Turku\r\n0449876543\r\n");
  const int c = row_of("Villasukat 3 paria (2 KPL)", "\xe4ij\xe4");
  ASSERT_GT(c, 0);
  EXPECT_EQ(f8().sg.cell(Ostaja, c).substr(0, 9), "\xc5sa \xd6hman");
  // Only the length of the closing-time text is checked, not its value.
  EXPECT_EQ(f8().sg.cell(Sulkeutunut, c).size(), 19u);
  EXPECT_TRUE(f8().sales_list_modified);

  // The buyer without street or e-mail gets the right address lines.
  for (int r = 1; r < f8().sg2.row_count(); ++r)
    if (f8().sg2.cell(Kohde, r) == f8().sg.cell(Kohde, b) &&
        buyer_key(f8().sg2.cell(Tunnus, r)) == "liisa_v")
      f8().sg2SelectCell(Nimi, r);
  f8().osoitelClick();
  EXPECT_EQ(t->clipboard.value, "Liisa Virtanen\r\n20100 Turku\r\n");

  // A second fetch finds only listed deals.
  f8().sales_list_modified = false;
  f8().fetch_sales();
  EXPECT_EQ(f8().sg.row_count(), 6);
  EXPECT_TRUE(f8().sales_list_modified);
}

TEST_F(SalesSandbox, BoughtModeShowsTheSeller) {
  f8().hakutapa.item_index = 1;
  // The change handler has to run after item_index is set, or the next fetch still uses the sales
  // mode.
  f8().hakutapaChange();
  f8().fetch_sales();
  ASSERT_EQ(f8().sg.cell(Nimi, 1), "Sieniopas");
  EXPECT_EQ(buyer_key(f8().sg.cell(Tunnus, 1)), "\xe4ij\xe4");
  EXPECT_EQ(f8().sg.cell(Hinta, 1), "4.00");
}

TEST_F(SalesSandbox, FeedbackInBothLayouts) {
  for (char layout : {'B', 'A'}) {
    // The layout is switched before each xb5Click, so each pass reads the same five deals in the
    // other layout.
    sandbox().with_store([&](tuvora_sandbox::Store& s) { s.feedback_layout = layout; });
    f10().xb5Click();
    ASSERT_EQ(f10().sg10.row_count(), 6) << layout;
    bool found = false;
    for (int r = 1; r < 6; ++r)
      if (f10().sg10.cell(TForm10::Purchaseid, r) == "7000004") {
        found = true;
        EXPECT_EQ(f10().sg10.cell(TForm10::Tunnus, r), "liisa_v");
        EXPECT_EQ(f10().sg10.cell(TForm10::SaajanNimi, r), "liisa virtanen");
        EXPECT_EQ(f10().sg10.cell(TForm10::Rooli, r), "Ostaja");
        EXPECT_EQ(f10().sg10.cell(TForm10::Nimi, r), "Postimerkkikansio \"Suomi 1970\" & muuta");
        EXPECT_EQ(f10().sg10.cell(TForm10::Kohde, r).size(), 8u);
      }
    EXPECT_TRUE(found) << layout;
  }
  // Two marked; the run's title counts the rows done.
  f10().sg10.set_cell(TForm10::Valitse, 1, "x");
  f10().sg10.set_cell(TForm10::Valitse, 3, "x");
  f10().savy.item_index = 1;
  std::vector<std::string> titles;
  // The hook keeps only titles that differ from the previous one. The last title is 1/2 because it
  // is set before each row is sent, not after.
  t->pump.hook = [&] {
    if (f10().progress.visible && (titles.empty() || titles.back() != f10().progresstitle.caption))
      titles.push_back(f10().progresstitle.caption);
  };
  f10().XiButton4Click();
  // The confirmation is the second-to-last dialog and the summary is the last.
  EXPECT_EQ(t->dialogs.shown.at(t->dialogs.shown.size() - 2),
            "Annetaanko 2 kohteelle palaute \"Neutraali\"?");
  EXPECT_EQ(t->dialogs.last(), "Palautteita annettu 2/2.");
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Annetaan palautteita 0/2", "Annetaan palautteita 1/2"}));
  for (int r : {1, 3}) {
    EXPECT_EQ(f10().sg10.cell(TForm10::Tila, r), "OK");
    EXPECT_EQ(f10().sg10.cell(TForm10::Valitse, r), "");
  }
  const std::string id1 = f10().sg10.cell(TForm10::Purchaseid, 1);
  sandbox().with_store([&](tuvora_sandbox::Store& s) {
    // The grid holds the purchase id as text; stoll converts it to the store's numeric key.
    const auto& f = s.feedback_requests.at(std::stoll(id1));
    EXPECT_TRUE(f.given);
    EXPECT_EQ(f.grade, "neutral");
    EXPECT_EQ(f.text, "Kiitos kaupoista!");
  });
  // Given ones leave the list.
  f10().xb5Click();
  // Header plus three deals, because the two given ones were dropped.
  EXPECT_EQ(f10().sg10.row_count(), 4);

  // A deal the page lists twice gets one feedback.
  sandbox().clear_requests();
  f10().sg10.set_row_count(5);
  // Raising the row count to 5 adds row 4, which is filled as a copy of row 1, so two marked rows
  // name one deal.
  for (int c = 0; c < TForm10::Count; ++c) f10().sg10.set_cell(c, 4, f10().sg10.cell(c, 1));
  f10().sg10.set_cell(TForm10::Valitse, 1, "x");
  f10().sg10.set_cell(TForm10::Valitse, 4, "x");
  f10().XiButton4Click();
  EXPECT_EQ(t->dialogs.last(), "Palautteita annettu 1/1.");
  EXPECT_EQ(
      requests_to(std::string(tuvora_sandbox::www_path) + "omasivu/purchase-feedback/requestsave")
          .size(),
      1u);
  for (int r : {1, 4}) {
    EXPECT_EQ(f10().sg10.cell(TForm10::Tila, r), "OK");
    EXPECT_EQ(f10().sg10.cell(TForm10::Valitse, r), "");
  }
}

TEST_F(SalesSandbox, BuyersAreReadOncePerFetchAndFailedDealsComeBackNextTime) {
  const std::string api = tuvora_sandbox::api_path;
  // Returns the buyer's user id and the id of the item whose title starts with "Villasukat". An
  // empty item id would make the item fault match nothing, hence the assert.
  const auto [liisa, sieni] = sandbox().with_store([](tuvora_sandbox::Store& s) {
    std::string item;
    for (const auto& [id, i] : s.items)
      if (i.title.rfind("Villasukat", 0) == 0) item = std::to_string(id);
    return std::pair{std::to_string(s.user_by_name("liisa_v")->id), item};
  });
  ASSERT_FALSE(sieni.empty());
  // Each fault makes GET requests on api + path, with "$" appended to the prefix, answer with
  // status 500.
  auto fault = [&](const std::string& path) {
    tuvora_sandbox::Fault f;
    f.method = "GET";
    f.path_prefix = api + path + "$";
    f.status = 500;
    sandbox().add_fault(f);
  };
  // A buyer's document fails for both of her deals, an item's document for its one.
  fault("users/" + liisa);
  fault("items/" + sieni);
  f8().Edit2.text = "50";
  f8().fetch_sales();
  // The failure count covers the buyer's two deals and the item's one.
  EXPECT_EQ(t->dialogs.last(), "3 kohteen tietojen hakeminen ep\xe4onnistui.");
  EXPECT_EQ(f8().sg.row_count(), 2);  // one of the five deals
  for (int r = 1; r < f8().sg.row_count(); ++r) {
    EXPECT_NE(f8().sg.cell(Kohde, r), sieni);
    EXPECT_NE(buyer_key(f8().sg.cell(Tunnus, r)), "liisa_v");
    EXPECT_FALSE(f8().sg.cell(Nimi, r).empty());
    EXPECT_FALSE(f8().sg.cell(Sulkeutunut, r).empty());
  }

  // The next fetch reads them again, and each buyer's document once.
  sandbox().clear_faults();
  sandbox().clear_requests();
  t->dialogs.shown.clear();
  f8().fetch_sales();
  EXPECT_TRUE(t->dialogs.shown.empty()) << t->dialogs.last();
  EXPECT_EQ(f8().sg.row_count(), 6);
  EXPECT_GT(row_of("Kahvimylly", "liisa_v"), 0);
  EXPECT_GT(row_of("Villasukat", "\xe4ij\xe4"), 0);
  // One request for this buyer's document, even though she has two deals.
  EXPECT_EQ(requests_to(api + "users/" + liisa).size(), 1u);
}

// Prices with binary noise from the marketplace reach the grid, the message and the saved list
// with the program's two decimals.
TEST_F(SalesSandbox, NoisyPricesKeepTwoDecimals) {
  sandbox().with_store([](tuvora_sandbox::Store& s) {
    for (auto& [id, i] : s.items) {
      if (i.title.rfind("Villasukat", 0) != 0) continue;
      i.delivery_price = 1.1 + 2.2;  // 3.3000000000000003
      // 0.1 + 0.2 gives 0.30000000000000004, which must be shown as "0.30".
      for (auto& p : i.purchases) p.price = 0.1 + 0.2;
    }
  });
  f8().Edit2.text = "50";
  f8().fetch_sales();
  const int r = row_of("Villasukat", "\xe4ij\xe4");
  ASSERT_GT(r, 0);
  EXPECT_EQ(f8().sg.cell(Hinta, r), "0.30");
  EXPECT_EQ(f8().sg.cell(Muut, r), "Toimituskulut:3.30");
  for (int v = 1; v < f8().sg2.row_count(); ++v)
    if (f8().sg2.cell(Kohde, v) == f8().sg.cell(Kohde, r) &&
        buyer_key(f8().sg2.cell(Tunnus, v)) == "\xe4ij\xe4")
      f8().sg2SelectCell(Nimi, v);
  f8().Edit5.text = "FI00 1234";
  f8().viestilClick();
  // A run of zeros in the message would mean the noisy value was printed with full precision.
  EXPECT_EQ(t->clipboard.value.find("00000000"), std::string::npos) << t->clipboard.value;
  const std::string saved = sales_text_list(f8().sg);
  EXPECT_NE(saved.find("0.30"), std::string::npos);
  EXPECT_EQ(saved.find("00000000"), std::string::npos);
}

// A fetch of three pages of deals: one bar from the first page to the last deal that never
// goes back, a text saying what is read, rows in the view as they are read, and the commands
// the fetch refuses greyed for its length.
TEST_F(SalesSandbox, OneBarFromTheFirstPageToTheLastDealWithRowsAsTheyCome) {
  // Seeds 120 deals, enough for three pages of deals.
  sandbox().with_store([](tuvora_sandbox::Store& s) { tuvora_sandbox::seed_sales_bench(s, 120); });
  app().form1().kirjaudu();
  TForm8& f = f8();
  f.Edit2.text = "120";
  double done = 0;
  std::vector<std::string> texts;
  int rows_seen_during = 0;
  bool went_back = false, commands_refused = true;
  t->pump.hook = [&] {
    if (!f.progress.visible) return;
    // The bar position as a fraction. It counts as going back only if it drops by more than 1e-9,
    // which allows for rounding.
    const double now = static_cast<double>(f.prog.position) / f.prog.max;
    went_back = went_back || now + 1e-9 < done;
    done = now;
    if (texts.empty() || texts.back() != f.prog.text) texts.push_back(f.prog.text);
    int rows = 0;
    for (int r = 1; r < f.sg2.row_count(); ++r) rows += !f.sg2.cell(Kohde, r).empty();
    rows_seen_during = std::max(rows_seen_during, rows);
    // commands_refused starts true and is ANDed on every pump while the bar shows, so one enabled
    // command at any moment makes it false.
    for (const Control* c :
         std::initializer_list<const Control*>{&f.suoritahaku, &f.XiButton2, &f.XiButton5,
                                               &f.huutaja, &f.Tyhjennlista, &f.Avaalista1})
      commands_refused = commands_refused && !c->enabled;
  };
  f.suoritahakuClick();
  // The hook captures locals by reference, so it is cleared before those locals go out of scope.
  t->pump.hook = nullptr;
  // Minus one for the header row.
  EXPECT_EQ(f.sg.row_count() - 1, 120);
  EXPECT_FALSE(went_back);
  EXPECT_TRUE(commands_refused);
  for (const Control* c : std::initializer_list<const Control*>{
           &f.suoritahaku, &f.XiButton2, &f.XiButton5, &f.huutaja, &f.Tyhjennlista, &f.Avaalista1})
    EXPECT_TRUE(c->enabled);
  // Pages first, then deals; the counts are those of this fetch.
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front().rfind("sivu ", 0), 0u) << texts.front();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "sivu 3/3"), texts.end());
  EXPECT_EQ(texts.back(), "kauppa 120/120");
  // From the first "kauppa" text onward every text must be a deal text, so the page texts never
  // return after the deals start.
  const auto first_deal = std::find_if(
      texts.begin(), texts.end(), [](const std::string& s) { return s.rfind("kauppa ", 0) == 0; });
  EXPECT_TRUE(std::all_of(first_deal, texts.end(),
                          [](const std::string& s) { return s.rfind("kauppa ", 0) == 0; }));
  // Rows showed while the fetch went on.
  EXPECT_GE(rows_seen_during, 100);
}
