// The open listings window against the sandbox: the fetch over both routes, bidders and
// counts, and every change read back from the marketplace's store.
#include <functional>
#include <map>

#include "bulk/bulk_fields.h"
#include "editor/tform2.h"
#include "editor/tform3.h"
#include "listings/tform9.h"
#include "queue/tform1.h"
#include "sandbox_fixture.h"

namespace {
using Rows = std::map<std::string, std::vector<std::string>>;

// Fixture for the open listings window. Each test starts signed in on the default deployment.
// use_route swaps in a fresh TestApp with another route. The helpers find grid rows by title and
// read the sandbox store by the id in the Kohde column.
class OpenListings : public SandboxTest {
 protected:
  // The base SetUp has to run first, so that app() and sandbox() exist before sign_in writes into
  // form1.
  void SetUp() override {
    SandboxTest::SetUp();
    sign_in();
  }
  // Copies the current deployment, changes only open_route, and builds a new TestApp. Every row,
  // mark and dialog of the old app is dropped, so call this before filling the grid. The manual
  // tick is set to 1000 and the local time to the real clock before signing in again.
  void use_route(const std::string& route, const std::string& password = "demo") {
    Deployment d = app().deployment();
    d.open_route = route;
    t = std::make_unique<TestApp>(d);
    t->clock.tick = 1000;
    t->clock.local = SystemClock().now();
    sign_in(password);
  }
  // Only the password "demo" signs in here and asserts a token. Any other password is just left in
  // form1, so the failure shows up when the window signs in by itself. A failed ASSERT here ends
  // this helper only; the test goes on.
  void sign_in(const std::string& password = "demo") {
    app().form1().userid.text = "demo";
    app().form1().password.text = password;
    if (password == "demo") {
      app().form1().kirjaudu();
      ASSERT_FALSE(app().api_token.empty());
    }
  }
  TForm9& f() { return app().form9(); }
  // Row 0 is skipped by the scan. A title that no row has also gives 0.
  int row(const std::string& title) {
    for (int r = 1; r < f().sg9.row_count(); ++r)
      if (f().sg9.cell(ocol::Title, r) == title) return r;
    return 0;
  }
  // The listing id comes from the Kohde column of the row found by title.
  std::string id_of(const std::string& title) { return f().sg9.cell(ocol::Kohde, row(title)); }
  // Keys rows by listing id and leaves out rows with an empty id. A repeated id keeps the later
  // row. The map makes comparisons independent of the grid's sort order.
  Rows rows() {
    Rows out;
    for (int r = 1; r < f().sg9.row_count(); ++r)
      if (!f().sg9.cell(ocol::Kohde, r).empty()) out[f().sg9.cell(ocol::Kohde, r)] = f().sg9.row(r);
    return out;
  }
  // Returns a copy of the store's item. An empty or unknown id throws from stoll or at() instead
  // of returning an empty item.
  tuvora_sandbox::Item item(const std::string& id) {
    return sandbox().with_store(
        [&](tuvora_sandbox::Store& s) { return s.items.at(std::stoll(id)); });
  }
  // The status is computed by the store itself, so tests compare against its words such as "open",
  // "closed" and "waiting".
  std::string status(const std::string& id) {
    return sandbox().with_store(
        [&](tuvora_sandbox::Store& s) { return s.status(s.items.at(std::stoll(id))); });
  }
  // A mark is the "x" in the Valitse column; closing, category changes and bulk edits act on
  // marked rows.
  void mark(const std::string& title) { f().sg9.set_cell(ocol::Valitse, row(title), "x"); }
  // Builds a fault that answers 500 to one method and path. Callers may change the status
  // afterwards, as the bidders test does with 404.
  tuvora_sandbox::Fault fault_on(const std::string& method, const std::string& path) {
    tuvora_sandbox::Fault fault;
    fault.method = method;
    fault.path_prefix = path + "$";
    fault.status = 500;
    return fault;
  }

  // These titles are compared byte for byte with grid cells and store items, so they must match
  // the sandbox's listings exactly.
  const std::string bike = "Polkupy\xf6r\xe4 28\" \x96 huollettu";
  const std::string cups = "Kahvikuppi 6 kpl";
  const std::string coat = "Talvitakki koko M";
};
}  // namespace

// For each mode, the API route and then the website route fetch into fresh apps. The two sets of
// rows are then matched by listing id, column by column.
TEST_F(OpenListings, BothRoutesFillTheSameRowsFromTheSameListings) {
  // Each pass calls use_route twice, so nothing from the previous mode carries over.
  for (const bool details : {false, true}) {
    use_route("api");
    f().ykt.checked = details;
    f().xb5Click();
    // The fetch runs to its end inside xb5Click, so busy and the progress bar are already reset
    // when it returns.
    EXPECT_FALSE(f().busy);
    EXPECT_FALSE(f().progress.visible);
    const Rows api_rows = rows();
    use_route("website");
    f().ykt.checked = details;
    // Clearing here leaves only the website fetch's requests for the check of its listing page
    // below.
    sandbox().clear_requests();
    f().xb5Click();
    const Rows web_rows = rows();
    EXPECT_FALSE(
        requests_to(std::string(tuvora_sandbox::www_path) + "omasivu/myynnit/open/closingtime/1")
            .empty());

    // The sandbox seller has exactly three open listings; a different count on either route fails
    // before the column loop.
    ASSERT_EQ(api_rows.size(), 3u) << details;
    ASSERT_EQ(web_rows.size(), 3u) << details;
    for (const auto& [id, cells] : api_rows) {
      ASSERT_TRUE(web_rows.count(id)) << id;
      const auto& other = web_rows.at(id);
      // The closing time is written differently by the two sources; the details are one.
      for (int c : details ? std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15}
                           : std::vector<int>{1, 2, 3, 7, 8, 9, 11, 15})
        EXPECT_EQ(cells[static_cast<std::size_t>(c)], other[static_cast<std::size_t>(c)])
            << "column " << c << " of " << cells[ocol::Title] << (details ? " (details)" : "");
    }
    const auto& b = web_rows.at(id_of(bike));
    // Prices are written with two decimals, for example 60 as "60.00".
    EXPECT_EQ(b[ocol::HintaNyt], "60.00");
    EXPECT_EQ(b[ocol::Huutoja], "2");
    EXPECT_EQ(b[ocol::Url], www() + "kohteet/polkupy-r-28-huollettu/" + id_of(bike));
    const auto& c = web_rows.at(id_of(coat));
    EXPECT_EQ(c[ocol::OstaHeti], "35.00");
    // The lists name the first picture only; the count is the listing's own all the same.
    EXPECT_EQ(b[ocol::Kuvia], "2");
    if (details) {
      EXPECT_EQ(b[ocol::Huutaja], "\xe4ij\xe4");
      EXPECT_EQ(b[ocol::Osasto], "Polkupy\xf6r\xe4t");
      EXPECT_EQ(c[ocol::AU], "4");
      // Only the length is checked, because the two sources write the closing time differently.
      EXPECT_EQ(b[ocol::Sulkeutuu].size(), 11u);
    }
    // The order box's default: most bids first.
    EXPECT_EQ(f().sg9.cell(ocol::Title, 1), bike);
  }
}

// The plain fetch has no quantity or category for a listing: a column the mode cannot
// fill is hidden, and the details mode shows and fills it.
TEST_F(OpenListings, EveryModeFillsTheColumnsItShows) {
  // For every route and mode, Kpl and Osasto must be either hidden or filled on every row.
  for (const std::string route : {"api", "website"})
    for (const bool details : {false, true}) {
      use_route(route);
      f().ykt.checked = details;
      f().xb5Click();
      ASSERT_EQ(rows().size(), 3u);
      for (int c : {int(ocol::Kpl), int(ocol::Osasto)}) {
        // A hidden column is skipped, so the plain mode passes by hiding a column it cannot fill.
        if (f().sg9.col_hidden(c)) continue;
        for (const auto& [id, cells] : rows())
          EXPECT_FALSE(cells[static_cast<std::size_t>(c)].empty())
              << route << (details ? " details" : " plain") << ": column " << c << " of " << id;
      }
      // The details mode must show both columns, not just hide them.
      if (details) {
        EXPECT_FALSE(f().sg9.col_hidden(ocol::Kpl));
        EXPECT_FALSE(f().sg9.col_hidden(ocol::Osasto));
      }
    }
}

// The status box's index 2 selects waiting listings. Index 1 selects relisted ones, as the last
// step shows.
TEST_F(OpenListings, WaitingListingsAndRepeatedFetches) {
  // The change handler is fired as a user's choice would fire it, before the fetch.
  f().kohteidentila.item_index = 2;
  f().kohteidentilaChange();
  sandbox().clear_requests();
  f().xb5Click();
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(f().sg9.cell(ocol::Title, 1), "Lumilapio");
  // Only the last /sales request decides, since each one overwrites the flag. Its query must ask
  // for waiting and carry no "=open".
  bool waiting = false;
  for (const auto& r : sandbox().requests())
    if (r.path.find("/sales") != std::string::npos)
      waiting = r.query.find("status=waiting") != std::string::npos &&
                r.query.find("=open") == std::string::npos;
  EXPECT_TRUE(waiting);
  // Fetching again adds no duplicate row; the dialog checked next reports the one listing that was
  // already there.
  f().xb5Click();
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(t->dialogs.last(),
            "Haku sis\xe4lsi 1 kohdetta,\r\n\r\njotka olivat listalla ennest\xe4\xe4n.");

  // On the website route the index is set without the change handler and still yields only the
  // waiting listing.
  use_route("website");
  f().kohteidentila.item_index = 2;
  f().xb5Click();
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(f().sg9.cell(ocol::Title, 1), "Lumilapio");
  // Relisted ones only.
  f().kohteidentila.item_index = 1;
  // Here the change handler runs, and the relisted filter leaves only the coat.
  f().kohteidentilaChange();
  f().xb5Click();
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(f().sg9.cell(ocol::Title, 1), coat);
}

// sign_in skips kirjaudu for a wrong password, so the window's own sign-in fails at the fetch. The
// user gets a dialog, and the listing page is never asked for.
TEST_F(OpenListings, WebsiteSignInFailureFetchesNothing) {
  use_route("website", "wrong");
  sandbox().clear_requests();
  f().xb5Click();
  EXPECT_TRUE(rows().empty());
  EXPECT_FALSE(t->dialogs.shown.empty());
  EXPECT_TRUE(
      requests_to(std::string(tuvora_sandbox::www_path) + "omasivu/myynnit/open/closingtime/1")
          .empty());
}

// The grid gets a hand-made row for the waiting listing with Tila "Odottaa", and all four rows are
// marked. The PUT for the cups fails with 500. The bike and coat close and lose their marks. The
// cups row shows "Virhe!" and keeps its mark. The waiting row is not sent at all.
TEST_F(OpenListings, ClosingGoesRowByRowAndSkipsRowsThatCannotChange) {
  f().xb5Click();
  // The waiting listing, marked but not open, stays as it is.
  f().sg9.set_row_count(f().sg9.row_count() + 1);
  const int last = f().sg9.row_count() - 1;
  // Looks the waiting listing's id up by title in the store. An empty result would make status()
  // throw later.
  const std::string waiting_id = sandbox().with_store([](tuvora_sandbox::Store& s) {
    for (const auto& [id, i] : s.items)
      if (i.title == "Lumilapio") return std::to_string(id);
    return std::string();
  });
  f().sg9.set_cell(ocol::Kohde, last, waiting_id);
  f().sg9.set_cell(ocol::Title, last, "Lumilapio");
  f().sg9.set_cell(ocol::Tila, last, "Odottaa");
  for (const std::string& title : {bike, cups, coat, std::string("Lumilapio")}) mark(title);
  sandbox().add_fault(
      fault_on("PUT", std::string(tuvora_sandbox::api_path) + "items/" + id_of(cups)));

  // No answer is queued yet, so the confirmation takes the test app's default. Closing goes ahead,
  // as the closed bike and coat show.
  f().XiButton1Click();
  EXPECT_EQ(t->dialogs.shown[0], "4 kohdetta on valittu suljettavaksi");
  for (const std::string& title : {bike, coat}) {
    EXPECT_EQ(f().sg9.cell(ocol::Tila, row(title)), "Suljettu");
    EXPECT_EQ(f().sg9.cell(ocol::Valitse, row(title)), "");
    EXPECT_EQ(status(id_of(title)), "closed");
  }
  EXPECT_EQ(f().sg9.cell(ocol::Tila, row(cups)), "Virhe!");
  EXPECT_EQ(f().sg9.cell(ocol::Valitse, row(cups)), "x");
  EXPECT_EQ(status(id_of(cups)), "open");
  EXPECT_EQ(f().sg9.cell(ocol::Tila, last), "Odottaa");
  EXPECT_EQ(f().sg9.cell(ocol::Valitse, last), "x");
  EXPECT_EQ(status(waiting_id), "waiting");
  EXPECT_FALSE(f().busy);

  // Cancelling the question closes nothing.
  t->dialogs.answers.push_back(DialogResult::Cancel);
  // The queued Cancel answers the question, and the still-marked cups stay open.
  f().XiButton1Click();
  EXPECT_EQ(status(id_of(cups)), "open");
}

// The category change must follow each row's Kohde id, not its page address. The coat row is given
// the bike's address, and the bike's category must not move. A foreign listing's row is added
// marked and must end in "Virhe!" with its category unchanged.
TEST_F(OpenListings, CategoryChangeGoesToEachRowsOwnListingAndIsReadBack) {
  f().xb5Click();
  // A page address of another listing in the row does not move that listing.
  f().sg9.set_cell(ocol::Url, row(coat), f().sg9.cell(ocol::Url, row(bike)));
  mark(cups);
  mark(coat);
  // Another seller's listing: the website answers, but nothing changes.
  const std::string foreign = sandbox().with_store([](tuvora_sandbox::Store& s) {
    for (const auto& [id, i] : s.items)
      if (i.title == "Kitara, korjattava") return std::to_string(id);
    return std::string();
  });
  f().sg9.set_row_count(f().sg9.row_count() + 1);
  const int last = f().sg9.row_count() - 1;
  f().sg9.set_cell(ocol::Kohde, last, foreign);
  f().sg9.set_cell(ocol::Title, last, "Kitara, korjattava");
  f().sg9.set_cell(ocol::Tila, last, "Avoin");
  f().sg9.set_cell(ocol::Valitse, last, "x");
  // The bike's category is saved before the change, to show afterwards that the coat row's address
  // did not redirect the change.
  const int bike_category = item(id_of(bike)).category_id;

  // This opens the category picker and disables this window. vaihdaosastoa is the picker's answer,
  // which re-enables the window and applies the chosen name and id to every marked row.
  f().XiButton6Click();
  EXPECT_TRUE(app().form3().visible);
  EXPECT_FALSE(f().enabled);
  f().vaihdaosastoa("Keittokirjat", "687");
  EXPECT_TRUE(f().enabled);
  EXPECT_FALSE(app().form3().visible);
  for (const std::string& title : {cups, coat}) {
    EXPECT_EQ(f().sg9.cell(ocol::Tila, row(title)), "OK") << title;
    EXPECT_EQ(f().sg9.cell(ocol::Valitse, row(title)), "");
    EXPECT_EQ(item(id_of(title)).category_id, 687);
    EXPECT_EQ(item(id_of(title)).category_name, "Keittokirjat");
    EXPECT_EQ(f().sg9.cell(ocol::Osasto, row(title)), "Keittokirjat");
  }
  EXPECT_EQ(item(id_of(bike)).category_id, bike_category);
  EXPECT_EQ(f().sg9.cell(ocol::Tila, last), "Virhe!");
  EXPECT_NE(item(foreign).category_id, 687);
}

// Editing opens form2 in place of this window. The Exit handlers run as leaving each field would.
// XiButton4Click saves, returns to the list and resets edited_row to 0. The store then holds the
// new title and prices, a "hybrid" sale method and the unchanged postal code.
TEST_F(OpenListings, EditingOneListingSavesThroughTheEditPages) {
  f().xb5Click();
  TForm2& e = app().form2();
  f().sg9.current_row = row(cups);
  f().XiButton11Click();
  ASSERT_TRUE(e.visible) << t->dialogs.last();
  EXPECT_FALSE(f().visible);
  EXPECT_EQ(e.caption, "Kohteen muokkaus");
  EXPECT_EQ(e.Title.text, cups);
  EXPECT_FALSE(e.Valitsekuva.enabled);
  // The empty slots say the listing's pictures stay, and how many it has.
  EXPECT_EQ(e.XiPanel3.caption, "Kuvat s\xe4ilyv\xe4t ennallaan");
  EXPECT_EQ(e.Kuvatieto.caption, "Kuvia " + std::to_string(item(id_of(cups)).pictures.size()));
  e.Title.text = "Kahvikupit 6 kpl, Arabia";
  e.Startprice.text = "12";
  e.StartpriceExit();
  e.price.text = "30";
  e.priceExit();
  e.XiButton4Click();
  EXPECT_FALSE(e.visible);
  EXPECT_TRUE(f().visible);
  EXPECT_EQ(f().edited_row, 0);

  const tuvora_sandbox::Item saved = item(id_of("Kahvikupit 6 kpl, Arabia"));
  EXPECT_EQ(saved.title, "Kahvikupit 6 kpl, Arabia");
  EXPECT_EQ(saved.starting_price, 12);
  EXPECT_EQ(saved.buy_now_price, 30);
  EXPECT_EQ(saved.sale_method, "hybrid");
  EXPECT_EQ(saved.postal_code, "33100");
  const int r = row("Kahvikupit 6 kpl, Arabia");
  EXPECT_EQ(f().sg9.cell(ocol::Tila, r), "OK");
  EXPECT_EQ(f().sg9.cell(ocol::HintaNyt, r), "12.00");
  EXPECT_EQ(f().sg9.cell(ocol::OstaHeti, r), "30.00");
  // The multipart steps: the edit id the page gave, the empty picture part, commas.
  const auto first =
      requests_to(std::string(tuvora_sandbox::www_path) + "muokkaa-ilmoitusta/700000001/kuvaus");
  ASSERT_EQ(first.size(), 1u);
  bool empty_picture = false;
  // Only the last part named image decides, since each one overwrites the flag.
  for (const auto& p : first[0].parts)
    if (p.name == "image") empty_picture = p.filename.empty() && p.content.empty();
  EXPECT_TRUE(empty_picture);
  const auto second = requests_to(std::string(tuvora_sandbox::www_path) +
                                  "muokkaa-ilmoitusta/700000001/kauppatapa");
  ASSERT_EQ(second.size(), 1u);
  std::string start;
  for (const auto& p : second[0].parts)
    if (p.name == "startprice") start = p.content;
  EXPECT_EQ(start, "12");
}

// A listing with bids is refused before form2 opens, even when the bid arrived after the fetch.
// The read for editing also updates the Huutoja cell. A refused second step leaves the store's
// title as it was.
TEST_F(OpenListings, ListingsWithBidsAndRefusedStepsAreNotSaved) {
  f().xb5Click();
  TForm2& e = app().form2();
  f().sg9.current_row = row(bike);
  f().XiButton11Click();
  EXPECT_EQ(t->dialogs.last(), "Kohdetta ei voi muokata, jos siin\xe4 on huutoja!");
  EXPECT_FALSE(e.visible);

  // A bid that came after the fetch: the listing read for editing tells.
  sandbox().with_store([&](tuvora_sandbox::Store& s) {
    // The callback returns 0 only because with_store hands back the callback's value.
    s.items.at(std::stoll(id_of(coat)))
        .bids.push_back({s.user_by_name("ostaja1")->id, 36, s.now()});
    return 0;
  });
  f().sg9.current_row = row(coat);
  f().XiButton11Click();
  EXPECT_EQ(t->dialogs.last(), "Kohdetta ei voi muokata, jos siin\xe4 on huutoja!");
  EXPECT_EQ(f().sg9.cell(ocol::Huutoja, row(coat)), "1");
  EXPECT_FALSE(e.visible);

  // The second step refused: nothing is saved and the row says so.
  sandbox().add_fault(fault_on(
      "POST", std::string(tuvora_sandbox::www_path) + "muokkaa-ilmoitusta/700000001/kauppatapa"));
  f().sg9.current_row = row(cups);
  f().XiButton11Click();
  ASSERT_TRUE(e.visible);
  e.Title.text = "Uusi nimi";
  e.XiButton4Click();
  EXPECT_EQ(f().sg9.cell(ocol::Tila, row(cups)), "Virhe!");
  EXPECT_EQ(item(id_of(cups)).title, cups);
}

// Each flag turns on its field. "4,90" with a decimal comma becomes 4.9. The postal code "NULL"
// clears the code and gives the location "Ulkomaat". kauppatapa 0 gives "auction" with no buy-now
// price. The bike has bids, so its row ends in "Virhe!", keeps its mark, and its description and
// postal code stay as they were.
TEST_F(OpenListings, BulkChangesEachListingAndLeavesListingsWithBids) {
  f().xb5Click();
  for (const std::string& title : {bike, cups, coat}) mark(title);
  BulkFields b;
  b.mtk = true;
  b.toimituskulut = "4,90";
  b.lkk = true;
  b.lisays_kuvaukseen = "Postitus viikoittain";
  b.mpn = true;
  b.postinumero = "NULL";
  b.mkt = true;
  b.kauppatapa = 0;
  const std::string cups_id = id_of(cups), coat_id = id_of(coat), bike_id = id_of(bike);
  const tuvora_sandbox::Item bike_before = item(bike_id);

  f().muokkaa_avoimia(b);
  EXPECT_EQ(t->dialogs.shown[0], "Muutetaan tietoja 3 kohteeseen");
  for (const std::string& id : {cups_id, coat_id}) {
    const tuvora_sandbox::Item i = item(id);
    EXPECT_EQ(i.sale_method, "auction") << id;
    EXPECT_EQ(i.buy_now_price, 0) << id;
    EXPECT_DOUBLE_EQ(i.delivery_price, 4.9) << id;
    EXPECT_EQ(i.location, "Ulkomaat") << id;
    EXPECT_EQ(i.postal_code, "") << id;
    EXPECT_NE(i.description.find("&shy;Postitus viikoittain&shy;"), std::string::npos) << id;
    EXPECT_EQ(f().sg9.cell(ocol::Tila, f().row_of(id)), "OK");
    EXPECT_EQ(f().sg9.cell(ocol::Valitse, f().row_of(id)), "");
  }
  // The offer listing keeps its prices; the buy-now one gets them from its price.
  EXPECT_EQ(item(cups_id).starting_price, 10);
  EXPECT_EQ(item(coat_id).starting_price, 34);
  EXPECT_EQ(f().sg9.cell(ocol::HintaNyt, f().row_of(coat_id)), "34.00");
  EXPECT_EQ(f().sg9.cell(ocol::Tila, f().row_of(bike_id)), "Virhe!");
  EXPECT_EQ(f().sg9.cell(ocol::Valitse, f().row_of(bike_id)), "x");
  EXPECT_EQ(item(bike_id).description, bike_before.description);
  EXPECT_EQ(item(bike_id).postal_code, bike_before.postal_code);
}

// Bidders are fetched for rows whose Huutoja is not zero; rows 2 and 3 are given "1" for that. A
// 404 on row 2's bids writes "Tietoa ei saatu" and stops the loop, so row 3 stays empty. Row 1 is
// the bike, put first by the default sort.
TEST_F(OpenListings, BiddersStopAtTheFirstMissingAnswerAndCountsComeFromThePages) {
  f().xb5Click();
  ASSERT_EQ(f().sg9.cell(ocol::Title, 1), bike);
  f().sg9.set_cell(ocol::Huutoja, 2, "1");
  f().sg9.set_cell(ocol::Huutoja, 3, "1");
  tuvora_sandbox::Fault fault = fault_on("GET", std::string(tuvora_sandbox::api_path) + "items/" +
                                                    f().sg9.cell(ocol::Kohde, 2) + "/bids");
  fault.status = 404;
  sandbox().add_fault(fault);
  f().XiButton3Click();
  EXPECT_EQ(f().sg9.cell(ocol::Huutaja, 1), "\xe4ij\xe4");
  EXPECT_EQ(f().sg9.cell(ocol::Huutaja, 2), "Tietoa ei saatu");
  EXPECT_EQ(f().sg9.cell(ocol::Huutaja, 3), "");

  // The view count lives only in the store. The fetch of counts must read it from the listing's
  // page and widen the Katsottu column to 44.
  sandbox().with_store([&](tuvora_sandbox::Store& s) {
    s.items.at(std::stoll(id_of(bike))).views = 41;
    return 0;
  });
  f().XiButton13Click();
  EXPECT_EQ(f().sg9.col_width(ocol::Katsottu), 44);
  EXPECT_EQ(f().sg9.cell(ocol::Katsottu, row(bike)), "41");
}

// The pump hook runs while the app waits on the delayed sign-in page and clicks edit on the coat
// once. The save must still go to the cups listing, and the coat must keep its title.
TEST_F(OpenListings, TheEditGoesToTheEditedListingWhateverIsClickedDuringTheSignIn) {
  f().xb5Click();
  TForm2& e = app().form2();
  const std::string cups_id = id_of(cups), coat_id = id_of(coat);
  f().sg9.current_row = row(cups);
  f().XiButton11Click();
  ASSERT_TRUE(e.visible);
  e.Title.text = "Kahvikupit, Arabia";
  // The sign-in waits a moment; meanwhile the user asks to edit another listing.
  tuvora_sandbox::Fault slow;
  slow.method = "GET";
  slow.path_prefix = std::string(tuvora_sandbox::www_path) + "kirjaudu$";
  slow.delay_ms = 200;
  slow.times = 1;
  sandbox().add_fault(slow);
  bool clicked = false;
  // The hook captures this test's locals, so it is cleared right after the save, before any later
  // pump could call it.
  t->pump.hook = [&] {
    if (clicked) return;
    clicked = true;
    f().sg9.current_row = row(coat);
    f().XiButton11Click();
  };
  e.XiButton4Click();
  t->pump.hook = nullptr;
  EXPECT_TRUE(clicked);
  EXPECT_EQ(item(cups_id).title, "Kahvikupit, Arabia");
  EXPECT_EQ(item(coat_id).title, coat);
  EXPECT_EQ(f().sg9.cell(ocol::Tila, f().row_of(cups_id)), "OK");
}

// The edit is judged "OK" only if the page accepts both steps and the listing read back matches
// what was sent. A bid during the second step, or a read-back that disagrees, gives "Virhe!" and a
// log line naming the cause.
TEST_F(OpenListings, AnEditIsOkOnlyWhenThePageAndTheListingSaySo) {
  f().xb5Click();
  TForm2& e = app().form2();
  const std::string cups_id = id_of(cups);
  const std::int64_t cups_key = std::stoll(cups_id);
  // Edits cups while `meanwhile` may change the store once a request of the save waits.
  auto edit = [&](tuvora_sandbox::Fault slow, const std::function<bool()>& meanwhile) {
    f().sg9.current_row = f().row_of(cups_id);
    f().XiButton11Click();
    ASSERT_TRUE(e.visible) << t->dialogs.last();
    e.Title.text = "Kahvikupit, Arabia";
    e.Deliveryprice.text = "4,90";
    slow.delay_ms = 200;
    sandbox().add_fault(slow);
    bool done = false;
    t->pump.hook = [&] {
      if (!done) done = meanwhile();
    };
    e.XiButton4Click();
    t->pump.hook = nullptr;
    EXPECT_TRUE(done);
    sandbox().clear_faults();
  };
  // This is true once any request path contains /kauppatapa, the second step of the edit.
  auto sent_second_step = [&] {
    for (const auto& r : sandbox().requests())
      if (r.path.find("/kauppatapa") != std::string::npos) return true;
    return false;
  };

  // A bid comes while the second step is on its way: the page refuses ("...epäonnistui").
  tuvora_sandbox::Fault steps;
  // The delay covers every POST under the edit path, so the bid can land while the second step is
  // waiting.
  steps.method = "POST";
  steps.path_prefix = std::string(tuvora_sandbox::www_path) + "muokkaa-ilmoitusta/";
  edit(steps, [&] {
    if (!sent_second_step()) return false;
    sandbox().with_store([&](tuvora_sandbox::Store& s) {
      s.items.at(cups_key).bids.push_back({s.user_by_name("ostaja1")->id, 11, s.now()});
      return 0;
    });
    return true;
  });
  EXPECT_EQ(f().sg9.cell(ocol::Tila, f().row_of(cups_id)), "Virhe!");
  EXPECT_EQ(item(cups_id).title, cups);
  EXPECT_NE(app().errorlog.lines.back().find("tallennus ep\xe4onnistui"), std::string::npos)
      << app().errorlog.lines.back();

  // The page says saved, but the listing read back does not show the delivery price sent.
  sandbox().with_store([&](tuvora_sandbox::Store& s) {
    s.items.at(cups_key).bids.clear();
    s.edits.clear();
    return 0;
  });
  sandbox().clear_requests();
  // Delays the read-back GET of the item marked by its nocache query. Meanwhile the delivery price
  // is zeroed, so the value read back no longer matches the 4,90 sent.
  tuvora_sandbox::Fault read_back;
  read_back.method = "GET";
  read_back.path_prefix = std::string(tuvora_sandbox::api_path) + "items/" + cups_id + "$";
  read_back.query_contains = "nocache=";
  edit(read_back, [&] {
    if (!sent_second_step()) return false;
    return sandbox().with_store([&](tuvora_sandbox::Store& s) {
      if (!s.edits.empty()) return false;  // the second step is not through yet
      s.items.at(cups_key).delivery_price = 0;
      return true;
    });
  });
  EXPECT_EQ(item(cups_id).title, "Kahvikupit, Arabia");
  EXPECT_EQ(f().sg9.cell(ocol::Tila, f().row_of(cups_id)), "Virhe!");
  EXPECT_NE(app().errorlog.lines.back().find("(delivery_price)"), std::string::npos)
      << app().errorlog.lines.back();
}
