// The closed listings window against the sandbox: the fetch with its documents, pictures
// and cache, and the visitor counts.
#include "app/tform7.h"
#include "listings/closed_listings.h"
#include "listings/tform5.h"
#include "pictures/marketplace_pictures.h"
#include "queue/tform1.h"
#include "sandbox_fixture.h"
#include "util/files.h"

namespace {
class ClosedFetch : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // Pictures come from the sandbox's picture host.
    Deployment d = app().deployment();
    d.tuvorakuva_base = sandbox().origin() + tuvora_sandbox::tuvorakuva_path;
    t = std::make_unique<TestApp>(d);
    t->clock.tick = 1000;
    t->clock.local = SystemClock().now();
    app().form1().userid.text = "demo";
    app().form1().password.text = "demo";
    ASSERT_TRUE(app().form1().apilogin());
  }
  TForm5& f() { return app().form5(); }
  int row(const std::string& title) {
    for (int r = 1; r < f().sg.row_count(); ++r)
      if (f().sg.cell(col::Title, r) == title) return r;
    return 0;
  }
  std::size_t item_requests() {
    std::size_t n = 0;
    for (const auto& r : sandbox().requests())
      if (r.path.find("/items/") != std::string::npos) ++n;
    return n;
  }
};
}  // namespace

TEST_F(ClosedFetch, FillsTheGridFromTheSellersClosedListings) {
  f().xb5Click();
  EXPECT_FALSE(f().busy);
  EXPECT_FALSE(f().progress.visible);
  // The demo seller's closed unsold listings, newest first (order item 1).
  ASSERT_EQ(f().sg.row_count(), 8);
  EXPECT_EQ(f().sg.cell(col::Title, 1), "Filmikamera 35 mm");

  const int au = row("Retro puhelin, punainen");
  ASSERT_GT(au, 0);
  const Grid& sg = f().sg;
  EXPECT_EQ(sg.cell(col::Tila, au), "AU 3");
  EXPECT_EQ(sg.cell(col::Tyyli, au), "1");
  EXPECT_EQ(sg.cell(col::Lahtohinta, au), "12.00");
  EXPECT_EQ(sg.cell(col::Aukioloaika, au), "7");
  EXPECT_EQ(sg.cell(col::Maksutavat, au), "100001");
  EXPECT_EQ(sg.cell(col::Toimitustavat, au), "10100");
  const std::string id = sg.cell(col::Kohde, au);
  // Files are named after their pictures' addresses; slots without a picture by number.
  const PictureSlots urls = split_slots(sg.cell(col::Imageurl, au));
  PictureSlots names;
  for (std::size_t n = 0; n < 5; ++n)
    names[n] = urls[n].empty() ? "vki" + id + "_" + std::to_string(n + 1) + ".jpg"
                               : file_name_of(listing_picture_file(app(), id, urls[n]));
  EXPECT_EQ(sg.cell(col::Image, au), merge_slots(names));
  EXPECT_FALSE(urls[0].empty());

  const int camera = row("Filmikamera 35 mm");
  EXPECT_EQ(sg.cell(col::Tyyli, camera), "3");
  EXPECT_EQ(sg.cell(col::OstaHeti, camera), "39.90");
  EXPECT_TRUE(sg.cell(col::Lahtohinta, camera).empty());

  // Pictures are in the pictures folder; the one whose address answers 404 marks its row.
  const std::string game = sg.cell(col::Kohde, row("Lautapeli Afrikan t\xe4hti"));
  const PictureSlots game_urls =
      split_slots(sg.cell(col::Imageurl, row("Lautapeli Afrikan t\xe4hti")));
  for (const std::string& url : game_urls)
    EXPECT_TRUE(file_exists(listing_picture_file(app(), game, url))) << url;
  EXPECT_EQ(sg.cell(col::Tila, row("Lautapeli Afrikan t\xe4hti")), "");
  EXPECT_EQ(sg.cell(col::Tila, camera), "Kuva virhe!");

  // Fetching again finds every listing on the list already.
  f().xb5Click();
  EXPECT_EQ(f().sg.row_count(), 8);
  EXPECT_NE(t->dialogs.last().find("Haku sis\xe4lsi 7 kohdetta"), std::string::npos);
}

TEST_F(ClosedFetch, OffsetAndCountPickTheRange) {
  f().Edit1.text = "2";
  f().Edit2.text = "3";
  f().xb5Click();
  EXPECT_EQ(f().sg.row_count(), 4);
  f().Edit2.text = "0";
  f().Edit2Exit();
  EXPECT_EQ(f().Edit2.text, "50");
  f().Edit2.text = "9999";
  f().Edit2Exit();
  EXPECT_EQ(f().Edit2.text, "9999");
}

TEST_F(ClosedFetch, CacheServesDocumentsAndTornFilesAreFetchedAgain) {
  ASSERT_TRUE(app().form7().usecache.checked);
  f().xb5Click();
  const std::string id = f().sg.cell(col::Kohde, 1);
  const std::string cached = app().data_folder + "cache/" + id + ".json";
  ASSERT_TRUE(file_exists(cached));
  std::string whole;
  ASSERT_TRUE(read_file(cached, whole));
  write_file_atomic(cached, whole.substr(0, whole.size() / 2));

  f().results_unsaved = false;
  f().xb3Click();
  sandbox().clear_requests();
  f().xb5Click();
  EXPECT_EQ(f().sg.row_count(), 8);
  EXPECT_EQ(f().sg.cell(col::Title, 1), "Filmikamera 35 mm");
  // Only the torn document was asked again, and its file is whole again.
  std::size_t documents = 0;
  for (const auto& r : sandbox().requests())
    if (r.path.find("/items/") != std::string::npos) {
      ++documents;
      EXPECT_NE(r.path.find(id), std::string::npos);
    }
  EXPECT_EQ(documents, 1u);
  std::string again;
  ASSERT_TRUE(read_file(cached, again));
  EXPECT_TRUE(usable_cached_document(again));
}

TEST_F(ClosedFetch, ACachedDocumentOfAnotherListingIsNotUsed) {
  f().xb5Click();
  const std::string a = f().sg.cell(col::Kohde, 1), b = f().sg.cell(col::Kohde, 2);
  const std::string title_b = f().sg.cell(col::Title, 2);
  // The cache file of b holds a's document (a mixed-up answer kept earlier).
  std::string document_a;
  ASSERT_TRUE(read_file(app().data_folder + "cache/" + a + ".json", document_a));
  ASSERT_TRUE(write_file_atomic(app().data_folder + "cache/" + b + ".json", document_a));

  f().results_unsaved = false;
  f().xb3Click();
  f().xb5Click();
  int at = 0;
  for (int r = 1; r < f().sg.row_count(); ++r)
    if (f().sg.cell(col::Kohde, r) == b) at = r;
  ASSERT_GT(at, 0);
  EXPECT_EQ(f().sg.cell(col::Title, at), title_b);
  std::string cached;
  ASSERT_TRUE(read_file(app().data_folder + "cache/" + b + ".json", cached));
  EXPECT_NE(cached.find("/items/" + b), std::string::npos);
}

TEST_F(ClosedFetch, UnreadableListingGetsReadError) {
  tuvora_sandbox::Fault fault;
  fault.path_prefix = std::string(tuvora_sandbox::api_path) + "items/";
  fault.status = 500;
  fault.times = 1;
  sandbox().add_fault(fault);
  app().form7().usecache.checked = false;
  f().xb5Click();
  int errors = 0;
  for (int r = 1; r < f().sg.row_count(); ++r)
    if (f().sg.cell(col::Tila, r) == "Lukuvirhe") ++errors;
  EXPECT_EQ(errors, 1);
  // Fetching again reads it into the same row.
  f().xb5Click();
  EXPECT_EQ(f().sg.row_count(), 8);
  for (int r = 1; r < f().sg.row_count(); ++r) EXPECT_NE(f().sg.cell(col::Tila, r), "Lukuvirhe");
}

TEST_F(ClosedFetch, VisitorCountsInBothForms) {
  f().XiButton4Click();
  EXPECT_EQ(t->dialogs.last(), "Listassa ei ole yht\xe4\xe4n kohdetta!");
  f().xb5Click();
  // Reading the documents counted as visits; the pages show these.
  sandbox().with_store([](tuvora_sandbox::Store& s) {
    for (auto& [id, i] : s.items) {
      if (i.title == "Retro puhelin, punainen") i.views = 41;
      if (i.title == "Lautapeli Afrikan t\u00e4hti") i.views = 1;
    }
    return 0;
  });
  f().XiButton4Click();
  EXPECT_EQ(f().sg.col_width(col::Katsottu), 44);
  EXPECT_EQ(f().sg.cell(col::Katsottu, row("Retro puhelin, punainen")), "41");
  EXPECT_EQ(f().sg.cell(col::Katsottu, row("Lautapeli Afrikan t\xe4hti")), "1");
  EXPECT_FALSE(f().lue_laskuri("1234").size());
}

TEST_F(ClosedFetch, StopEndsTheFetch) {
  t->pump.hook = [&] {
    // One bar: the list's one page, then a step per listing read; stop after two listings.
    if (f().ProgressBar1.position >= 3) f().pysaytaClick();
  };
  f().xb5Click();
  EXPECT_EQ(f().sg.row_count(), 3);
  EXPECT_FALSE(f().busy);
  EXPECT_TRUE(f().XiPanel1.enabled);
}
