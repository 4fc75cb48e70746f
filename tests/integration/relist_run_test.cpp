// The relisting run of the closed listings window against the sandbox marketplace: what the
// new listings look like, the timing rules, rows that failed half way, pictures that a list
// file names, and a run under random faults.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>

#include "app/tform7.h"
#include "https_too.h"
#include "listing/list_files.h"
#include "listing/listing_row.h"
#include "listing/run_journal.h"
#include "listings/tform5.h"
#include "pictures/bitmap.h"
#include "pictures/jpeg_write.h"
#include "pictures/marketplace_pictures.h"
#include "queue/tform1.h"
#include "sandbox_fixture.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
using tuvora_sandbox::Fault;
using tuvora_sandbox::Id;
using tuvora_sandbox::Item;
using tuvora_sandbox::Store;

// The text begins with the expected text.
#define EXPECT_STARTS(text, expected)                         \
  do {                                                        \
    const std::string expected_ = (expected);                 \
    EXPECT_EQ((text).substr(0, expected_.size()), expected_); \
  } while (0)

constexpr const char* lamp = "Vanha p\xf6yt\xe4lamppu";
constexpr const char* boots = "Lasten kumisaappaat koko 28";
constexpr const char* book = "Kirja: Suomen linnut";

class RelistRun : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    Deployment d = app().deployment();
    d.tuvorakuva_base = sandbox().origin() + tuvora_sandbox::tuvorakuva_path;
    t = std::make_unique<TestApp>(d);
    t->clock.tick = 1000;
    t->clock.local = SystemClock().now();
    app().form1().userid.text = "demo";
    app().form1().password.text = "demo";
    app().form1().kirjaudu();
    ASSERT_TRUE(app().form1().Log_out.visible);
    app().form1().uusiminenClick();
  }
  TForm5& f() { return app().form5(); }
  Grid& sg() { return f().sg; }

  void fetch(int count = 50) {
    f().Edit2.text = std::to_string(count);
    f().xb5Click();
    sandbox().clear_requests();
  }
  int row(const std::string& title) {
    for (int r = 1; r < sg().row_count(); ++r)
      if (sg().cell(col::Title, r) == title) return r;
    ADD_FAILURE() << "no row " << title;
    return 0;
  }
  void mark(std::initializer_list<const char*> titles) {
    for (const char* title : titles) sg().set_cell(col::Valitse, row(title), "x");
  }
  void mode(int index, const char* days = "", const char* interval = "30") {
    f().ilmoitustapa.item_index = index;
    f().ilmoitustapaClick();
    f().baika.text = days;
    f().e3.text = interval;
    f().Tarkista1();
  }
  Item item(const std::string& id) {
    return sandbox().with_store([&](Store& s) { return s.items.at(std::stoll(id)); });
  }
  Item new_item(const char* title) { return item(sg().cell(col::UusiId, row(title))); }
  std::vector<std::string> picture_bytes(const Item& i) {
    return sandbox().with_store([&](Store& s) {
      std::vector<std::string> out;
      for (Id p : i.pictures) out.push_back(s.pictures.at(p).bytes);
      return out;
    });
  }
  std::string status(const Item& i) {
    return sandbox().with_store([&](Store& s) { return s.status(i); });
  }
  int count(const std::string& method, const std::string& tail) {
    int n = 0;
    for (const auto& r : sandbox().requests())
      if (r.method == method && r.path.size() >= tail.size() &&
          r.path.compare(r.path.size() - tail.size(), tail.size(), tail) == 0)
        ++n;
    return n;
  }
  int creates() { return count("POST", "/items"); }
  bool logged(const std::string& part) {
    for (const auto& l : app().errorlog.lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

// Fetch, mark three, relist in mode 1 with 60 s between closings.
TEST_F(RelistRun, ThreeListingsCloseSixtySecondsApart) {
  fetch();
  mark({lamp, boots, book});
  std::map<std::string, std::string> old_ids;
  for (const char* title : {lamp, boots, book}) old_ids[title] = sg().cell(col::Kohde, row(title));
  mode(1, "3", "60");
  std::vector<std::string> titles;
  int in_flight = 0;
  t->pump.hook = [&] {
    if (!f().progress.visible) return;
    if (titles.empty() || titles.back() != f().progress.caption)
      titles.push_back(f().progress.caption);
    EXPECT_TRUE(f().busy && f().hourglass && !f().XiPanel1.enabled && !f().XiPanel2.enabled);
    // The row in flight holds the journal's interim "Virhe!": it shows as being published,
    // and it is the current row.
    for (int r = 1; r < sg().row_count(); ++r)
      if (sg().cell(col::Tila, r) == "Virhe!") {
        ++in_flight;
        EXPECT_EQ(f().sgDrawCell(col::Tila, r).text, "Ilmoitetaan..");
        EXPECT_NE(f().sgDrawCell(col::Tila, r).font_color, clRed);
        EXPECT_EQ(sg().current_row, r);
      }
  };
  f().xb4Click();
  t->pump.hook = nullptr;
  EXPECT_GT(in_flight, 0);

  ASSERT_GE(t->dialogs.shown.size(), 2u);
  EXPECT_EQ(t->dialogs.shown[t->dialogs.shown.size() - 2],
            "3 kohdetta ilmoitetaan.\r\rAukioloaika 3 vuorokautta.\r\rSulkeutumisv\xe4li\xe4 60 "
            "sekuntia");
  EXPECT_STARTS(t->dialogs.last(), "Ilmoitettuja: 3\r\n\r\nVirheit\xe4: 0\r\n\r\nKulunut aika: ");
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Ilmoitetaan kohteita 0/3", "Ilmoitetaan kohteita 1/3",
                                      "Ilmoitetaan kohteita 2/3"}));
  EXPECT_FALSE(f().busy || f().progress.visible || f().hourglass);
  EXPECT_TRUE(f().results_unsaved);

  std::vector<Item> made;
  for (const char* title : {lamp, boots, book}) {
    SCOPED_TRACE(title);
    const int r = row(title);
    EXPECT_EQ(sg().cell(col::Tila, r), "OK");
    EXPECT_EQ(sg().cell(col::Valitse, r), "");
    const Item n = new_item(title);
    const Item old = item(old_ids[title]);
    EXPECT_NE(n.id, old.id);
    EXPECT_EQ(status(n), "waiting");  // starts a minute after the run
    EXPECT_EQ(n.title, cp1252_to_utf8(title));
    EXPECT_EQ(n.description, cp1252_to_utf8(koodaamerkit(utf8_to_cp1252(old.description))));
    EXPECT_EQ(n.category_id, old.category_id);
    EXPECT_EQ(n.starting_price, old.starting_price);
    EXPECT_EQ(n.postal_code, old.postal_code);
    EXPECT_EQ(picture_bytes(n), picture_bytes(old));
    // The closed listing stays as it was.
    EXPECT_EQ(status(old), "closed");
    EXPECT_EQ(old.closing_time, item(old_ids[title]).closing_time);
    made.push_back(n);
  }
  std::sort(made.begin(), made.end(),
            [](const Item& a, const Item& b) { return a.closing_time < b.closing_time; });
  EXPECT_EQ(made[0].closing_time - made[0].list_time, 3 * 86400);
  EXPECT_EQ(made[1].closing_time - made[0].closing_time, 60);
  EXPECT_EQ(made[2].closing_time - made[1].closing_time, 60);

  // The closed listings are still on the marketplace's list of closed unsold ones.
  f().xb5Click();
  EXPECT_NE(t->dialogs.last().find("Haku sis\xe4lsi 7 kohdetta"), std::string::npos);
  EXPECT_EQ(sg().cell(col::Tila, row(lamp)), "OK");
}

// The start and closing times of each mode, with and without a start time.
TEST_F(RelistRun, TimesOfEachMode) {
  sandbox().with_store([](Store& s) {
    for (auto& [id, u] : s.users) u.tuvoraplus = true;
    return 0;
  });
  fetch();
  const std::string camera = "Filmikamera 35 mm";  // buy-now
  auto run = [&](std::initializer_list<const char*> titles) {
    for (const char* title : titles) sg().set_cell(col::Tila, row(title), "");
    mark(titles);
    t->dialogs.answers.clear();
    f().xb4Click();
    for (const char* title : titles) EXPECT_EQ(sg().cell(col::Tila, row(title)), "OK") << title;
  };
  const Id now_plus_minute = [&] {
    std::string list;
    apinykyaika(app().program_clock, app().api_time, list);
    return *tuvora_sandbox::parse_api_time(list);
  }();

  {
    SCOPED_TRACE("mode 0 without a start time: each keeps its 7 days, no stagger");
    mode(0);
    run({lamp, boots, book});
    for (const char* title : {lamp, boots, book}) {
      const Item n = new_item(title);
      EXPECT_EQ(n.list_time, now_plus_minute) << title;
      EXPECT_EQ(n.closing_time - n.list_time, 7 * 86400) << title;
    }
  }
  {
    SCOPED_TRACE("mode 0 from tomorrow 10:00: staggered");
    f().cb2.item_index = 1;
    f().e4.text = "10";
    f().e5.text = "00";
    f().XiButton5Click();
    ASSERT_TRUE(f().start_time_set);
    run({lamp, boots});
    const Item a = new_item(lamp), b = new_item(boots);
    EXPECT_EQ(a.list_time, b.list_time);
    EXPECT_EQ(status(a), "waiting");
    EXPECT_EQ(std::abs(a.closing_time - b.closing_time), 30);
    EXPECT_EQ(std::min(a.closing_time, b.closing_time) - a.list_time, 7 * 86400);
    f().XiButton6Click();
  }
  {
    SCOPED_TRACE("mode 2, 20 days ahead with the paid service: auctions capped at 14 days");
    app().form7().tuvoraplus.checked = true;
    mode(2);
    f().Cb.item_index = 20;
    f().CbChange();
    ASSERT_TRUE(f().baika.enabled);
    sg().set_cell(col::Tila, row(camera), "");
    mark({camera.c_str()});
    run({lamp, book});
    EXPECT_NE(std::find(t->dialogs.shown.begin(), t->dialogs.shown.end(),
                        std::string("Osalle kohteista valittu aukiolo on liian pitk\xe4!\r\n\r\n"
                                    "Huutokauppa voi olla auki enint\xe4\xe4n 14vrk.\r\n\r\n"
                                    "120vrk aukiolo on k\xe4ytett\xe4viss\xe4 ostaheti "
                                    "kohteille.\r\n\r\nJatkamalla n\xe4ihin kohteisiin tulee "
                                    "aukioloksi 14vrk.")),
              t->dialogs.shown.end());
    EXPECT_EQ(sg().cell(col::Tila, row(camera)), "OK");
    const Item a = new_item(lamp), b = new_item(book), c = new_item(camera.c_str());
    EXPECT_EQ(a.closing_time - a.list_time, 14 * 86400);
    EXPECT_EQ(b.closing_time - b.list_time, 14 * 86400);
    EXPECT_GT(c.closing_time - c.list_time, 19 * 86400);
    EXPECT_EQ(c.quantity, 1);
  }
}

// The row shows "Virhe!" and its new number from the moment the create step answered, so
// a stop before the publish leaves a row that the next run probes. The next run relists
// it once, and a row whose earlier listing did make it is only probed.
VORKALO_HTTPS_TOO(RelistRun.InterruptedRowIsProbedNotDuplicated);
TEST_F(RelistRun, InterruptedRowIsProbedNotDuplicated) {
  fetch();
  mark({lamp});
  mode(0);
  std::string seen;
  t->pump.hook = [&] {
    const int r = row(lamp);
    if (sg().cell(col::UusiId, r).empty() || app().stop_flag) return;
    seen = sg().cell(col::Tila, r);  // pictures or publish under way
    f().pysaytaClick();
  };
  f().xb4Click();
  t->pump.hook = nullptr;
  EXPECT_EQ(seen, "Virhe!");
  const std::string first = sg().cell(col::UusiId, row(lamp));
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(sg().cell(col::Tila, row(lamp)), "Virhe!");
  EXPECT_EQ(sg().cell(col::Valitse, row(lamp)), "x");
  EXPECT_EQ(creates(), 1);

  // boots: the row names another listing's number (a list edited by hand): the probe
  // finds a listing of another title, so the row stays failed and nothing is created.
  sandbox().clear_requests();
  const std::string other_id = sandbox().with_store([](Store& s) {
    for (auto& [id, i] : s.items)
      if (i.title == "Kahvikuppi 6 kpl") return std::to_string(id);
    return std::string();
  });
  sg().set_cell(col::Tila, row(boots), "Virhe!");
  sg().set_cell(col::UusiId, row(boots), other_id);
  mark({boots});
  f().xb4Click();
  EXPECT_EQ(sg().cell(col::Tila, row(lamp)), "OK");
  EXPECT_EQ(sg().cell(col::Valitse, row(lamp)), "");
  EXPECT_EQ(sg().cell(col::Tila, row(boots)), "Virhe!");
  EXPECT_EQ(sg().cell(col::Valitse, row(boots)), "x");
  EXPECT_EQ(sg().cell(col::UusiId, row(boots)), other_id);
  EXPECT_EQ(count("GET", "/items/" + other_id), 1);
  EXPECT_TRUE(logged("Kohde " + other_id + " on eri kohde: \"Kahvikuppi 6 kpl\", rivill\xe4 \"" +
                     boots + "\""));
  // One published relisting of the lamp: the first one, or a new one if it was a draft.
  const bool first_published = status(item(first)) != "draft";
  EXPECT_EQ(creates(), first_published ? 0 : 1);
  int published = 0, boots_listings = 0;
  sandbox().with_store([&](Store& s) {
    for (auto& [id, i] : s.items) {
      if (i.title == cp1252_to_utf8(lamp) && i.published && s.status(i) != "closed") ++published;
      if (i.title == boots) ++boots_listings;
    }
    return 0;
  });
  EXPECT_EQ(published, 1);
  EXPECT_EQ(boots_listings, 1);  // only the closed one
}

// The publish step done but its answer lost, and then the program ends without a word (a
// crash, the power): the relisting's new number was kept in the run journal, so the next
// session gives the row back its state however the row arrives (a fetch, the list saved
// before the run) and the next run probes instead of creating again.
TEST_F(RelistRun, CreatedListingSurvivesTheProgram) {
  fetch();
  mark({lamp});
  mode(0);
  const std::string saved = app().data_folder + "kohdelistat/ennen.vkl";
  t->dialogs.files.push_back({true, saved, 1});
  f().xb2Click();
  Fault lost;
  lost.method = "PUT";
  lost.path_prefix = std::string(tuvora_sandbox::api_path) + "items/";
  lost.after = true;
  lost.times = 1;
  sandbox().add_fault(lost);
  f().xb4Click();
  const std::string old_id = sg().cell(col::Kohde, row(lamp));
  const std::string created = sg().cell(col::UusiId, row(lamp));
  ASSERT_EQ(sg().cell(col::Tila, row(lamp)), "Virhe!");
  ASSERT_FALSE(created.empty());
  ASSERT_NE(status(item(created)), "draft");  // published; only its answer was lost
  RunJournal journal(app().data_folder, &app().clock());
  ASSERT_EQ(journal.entries().size(), 1u);
  EXPECT_EQ(journal.entries()[0].kohde, old_id);
  EXPECT_EQ(journal.entries()[0].new_id, created);
  EXPECT_FALSE(journal.entries()[0].confirmed);

  // New sessions: the window starts empty, the journal is what is left. The rows come by
  // a fetch into the empty window, by a fetch of rows already listed, and by the list
  // saved before the run.
  auto new_session = [&] {
    f().results_unsaved = false;
    f().xb3Click();
  };
  new_session();
  fetch();
  EXPECT_EQ(sg().cell(col::Tila, row(lamp)), "Virhe!");
  EXPECT_EQ(sg().cell(col::UusiId, row(lamp)), created);
  sg().set_cell(col::Tila, row(lamp), "");
  sg().set_cell(col::UusiId, row(lamp), "");
  fetch();
  EXPECT_EQ(sg().cell(col::UusiId, row(lamp)), created);
  new_session();
  t->dialogs.files.push_back({true, saved, 1});
  f().xb1Click();
  EXPECT_EQ(sg().cell(col::Tila, row(lamp)), "Virhe!");
  EXPECT_EQ(sg().cell(col::UusiId, row(lamp)), created);
  EXPECT_EQ(sg().cell(col::Valitse, row(lamp)), "x");
  f().xb4Click();
  EXPECT_EQ(sg().cell(col::Tila, row(lamp)), "OK");
  EXPECT_EQ(sg().cell(col::UusiId, row(lamp)), created);
  EXPECT_EQ(creates(), 0);
  int published = 0;
  sandbox().with_store([&](Store& s) {
    for (auto& [id, i] : s.items)
      if (i.title == cp1252_to_utf8(lamp) && i.published && s.status(i) != "closed") ++published;
    return 0;
  });
  EXPECT_EQ(published, 1);

  // Confirmed now: a crash before the list is saved still leaves the row "OK" when it
  // comes back, and only a saved list showing it lets the entry go.
  ASSERT_EQ(journal.entries().size(), 1u);
  EXPECT_TRUE(journal.entries()[0].confirmed);
  new_session();
  fetch();
  EXPECT_EQ(sg().cell(col::Tila, row(lamp)), "OK");
  EXPECT_EQ(sg().cell(col::Valitse, row(lamp)), "");
  t->dialogs.files.push_back({true, saved, 1});
  f().xb2Click();  // the file is replaced

  EXPECT_TRUE(journal.entries().empty());
}

// Picture names from a list file: only pictures of the pictures folder go out, and a row
// naming anything else fails before its listing is created.
TEST_F(RelistRun, PicturesOutsideTheFolderAreNotSent) {
  fetch();
  const std::string pictures = app().data_folder + "ilmoitustenkuvat/";
  Bitmap b(32, 24);
  b.fill(0x336699);
  ASSERT_TRUE(write_jpeg(b, app().data_folder + "muualla.jpg"));
  ASSERT_TRUE(write_file_atomic(pictures + "teksti.jpg", "ei kuva"));
  ASSERT_EQ(
      ::symlink((app().data_folder + "muualla.jpg").c_str(), (pictures + "linkki.jpg").c_str()), 0);
  const std::string good = split_slots(sg().cell(col::Image, row(lamp)))[0];
  struct Case {
    const char* title;
    std::string image;
  };
  const Case cases[] = {
      {lamp, good + ";" + app().data_folder + "muualla.jpg"},
      {boots, "../muualla.jpg"},
      {book, "teksti.jpg"},
      {"Lautapeli Afrikan t\xe4hti", good + ";linkki.jpg"},
  };
  for (const Case& c : cases) {
    sg().set_cell(col::Image, row(c.title), c.image);
    sg().set_cell(col::Valitse, row(c.title), "x");
  }
  mode(0);
  f().xb4Click();
  for (const Case& c : cases) {
    EXPECT_EQ(sg().cell(col::Tila, row(c.title)), "Virhe!") << c.title;
    EXPECT_EQ(sg().cell(col::UusiId, row(c.title)), "") << c.title;
  }
  EXPECT_EQ(creates(), 0);
  EXPECT_EQ(count("POST", "/images"), 0);
  EXPECT_TRUE(logged("Kuvaa ei l\xe4hetetty, se ei ole kuvakansion JPEG-kuva: ../muualla.jpg"));
}

// Pictures known only by address are fetched on request; a list file's listing number
// never becomes part of a file name unless it is all digits.
TEST_F(RelistRun, MissingPicturesAreFetchedOnRequest) {
  fetch();
  const int r = row(book);
  const std::string id = sg().cell(col::Kohde, r);
  const std::string file =
      listing_picture_file(app(), id, split_slots(sg().cell(col::Imageurl, r))[0]);
  ASSERT_TRUE(delete_file(file));
  sg().set_cell(col::Valitse, r, "x");
  // A row of a list file whose number is a path.
  const int odd = row(boots);
  sg().set_cell(col::Kohde, odd, "../../x");
  sg().set_cell(col::Image, odd, "");
  sg().set_cell(col::Imageurl, odd, sg().cell(col::Imageurl, r));
  sg().set_cell(col::Valitse, odd, "x");

  t->dialogs.answers.push_back(DialogResult::Yes);
  f().xb4Click();
  EXPECT_STARTS(t->dialogs.shown[t->dialogs.shown.size() - 2], "Osassa valituista ei ole kuvaa");
  EXPECT_EQ(t->dialogs.last(),
            "Haettiin 1 kuvaa.\r\n\r\nKuvat, joita ei voitu hakea: 1kpl\r\n\r\nVoit yritt\xe4\xe4 "
            "kohteiden ilmoittamista uudelleen.");
  EXPECT_TRUE(file_exists(file));
  EXPECT_EQ(split_slots(sg().cell(col::Image, r))[0], file_name_of(file));
  EXPECT_EQ(split_slots(sg().cell(col::Image, odd))[0], "");
  EXPECT_FALSE(f().busy);
  EXPECT_EQ(creates(), 0);
}

// Listing details missing from a row are read before the run, after asking.
TEST_F(RelistRun, MissingDetailsAreReadFirst) {
  fetch();
  const int r = row(lamp);
  const std::string description = sg().cell(col::Kuvaus, r);
  sg().set_cell(col::Kuvaus, r, "");
  sg().set_cell(col::Tila, r, "Virhe!");
  sg().set_cell(col::UusiId, r, "12345678");
  sg().set_cell(col::Valitse, r, "x");
  t->dialogs.answers.push_back(DialogResult::No);
  f().xb4Click();
  EXPECT_EQ(t->dialogs.last(), "Kaikissa valituissa ei ole tarvittavia tietoja!\r\rHaetaanko ne?");
  EXPECT_EQ(sg().cell(col::Kuvaus, r), "");

  app().form7().usecache.checked = false;
  t->dialogs.answers = {DialogResult::Yes, DialogResult::Cancel};
  f().xb4Click();
  EXPECT_EQ(sg().cell(col::Kuvaus, r), description);
  // What the next run probes stays.
  EXPECT_EQ(sg().cell(col::Tila, r), "Virhe!");
  EXPECT_EQ(sg().cell(col::UusiId, r), "12345678");
  EXPECT_STARTS(t->dialogs.last(), "1 kohdetta ilmoitetaan uudelleen.\r\r");
}

// During the run the rows stay where they are, and results follow the listing number.
TEST_F(RelistRun, RowsStayPutDuringTheRun) {
  fetch();
  mark({lamp, boots, book});
  mode(0);
  const std::string before_lamp = sg().cell(col::Kohde, row(lamp));
  const int rows = sg().row_count();
  bool moved = false;
  t->pump.hook = [&] {
    if (!f().busy) return;
    const int r = row(book);
    f().sg.current_row = r;
    f().sg.current_col = col::Title;
    f().sgKeyDown(TForm5::GridKey::Delete);
    f().jarjestys.item_index = 2;
    f().jarjestysChange();
    f().sgMouseDown(col::Valitse, row(lamp), TForm5::MouseButton::Right, false);
    f().Label26Click();
    f().xb3Click();
    f().xb4Click();
    EXPECT_EQ(sg().row_count(), rows);
    EXPECT_EQ(row(book), r);
    if (!moved) {
      // Should the rows move anyway, results still go to their listings.
      moved = true;
      const int a = row(lamp), b = row(boots);
      for (int c = 1; c < col::Count; ++c) {
        const std::string x = sg().cell(c, a);
        sg().set_cell(c, a, sg().cell(c, b));
        sg().set_cell(c, b, x);
      }
    }
  };
  f().xb4Click();
  t->pump.hook = nullptr;
  EXPECT_EQ(sg().cell(col::Kohde, row(lamp)), before_lamp);
  for (const char* title : {lamp, boots, book}) {
    EXPECT_EQ(sg().cell(col::Tila, row(title)), "OK") << title;
    EXPECT_EQ(new_item(title).title, cp1252_to_utf8(title));
  }
}
}  // namespace

namespace {
// 100 closed listings of 1 to 3 pictures; 30 % of the create, picture and publish requests
// fail at random, half refused and half processed with the answer lost, and some probes
// fail too. The run is repeated on the rows still marked until every row is "OK".
VORKALO_HTTPS_TOO(RelistRun.FaultsNeverGiveADuplicateListing);
TEST_F(RelistRun, FaultsNeverGiveADuplicateListing) {
  const auto started = std::chrono::steady_clock::now();
  constexpr int listings = 100;
  std::map<std::string, Id> closed;  // title (UTF-8) -> closed listing
  sandbox().with_store([&](Store& s) {
    const Id seller = s.user_by_name("demo")->id;
    const tuvora_sandbox::Time now = s.now();
    for (int k = 1; k <= listings; ++k) {
      Item i;
      i.seller_id = seller;
      char title[32];
      std::snprintf(title, sizeof title, "Suljettu %03d", k);
      i.title = title;
      i.description = "<p>" + i.title + "</p>";
      i.category_id = 1065;
      i.category_name = "Valaisimet";
      i.starting_price = k;
      i.minimum_increase = 0.5;
      i.postal_code = "33100";
      i.location = "Tampere";
      i.list_time = now - 10 * 86400 - k * 60;
      i.closing_time = now - 3 * 86400 - k * 60;
      Item& made = s.add_item(i);
      for (int n = 0; n < 1 + k % 3; ++n) {
        Bitmap b(20 + n, 12 + k % 7);
        b.fill(static_cast<Color>((k * 40503u + n * 2654435761u) & 0xFFFFFF));
        std::string jpeg;
        EXPECT_TRUE(encode_jpeg(b, 90, jpeg));
        tuvora_sandbox::Picture p;
        p.id = s.next_picture_id();
        p.item_id = made.id;
        p.bytes = jpeg;
        s.pictures[p.id] = p;
        made.pictures.push_back(p.id);
      }
      closed[made.title] = made.id;
    }
    return 0;
  });
  fetch(200);
  for (int r = 1; r < sg().row_count(); ++r)
    if (sg().cell(col::Title, r).rfind("Suljettu", 0) == 0) sg().set_cell(col::Valitse, r, "x");
  const double fetched_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const std::string api = tuvora_sandbox::api_path;
  std::uint32_t seed = 11;
  for (auto [method, path] : {std::pair{"POST", api + "items$"}, std::pair{"POST", api + "items/"},
                              std::pair{"PUT", api + "items/"}}) {
    Fault refused;
    refused.method = method;
    refused.path_prefix = path;
    refused.status = 503;
    refused.rate = 0.15;
    refused.seed = seed++;
    sandbox().add_fault(refused);
    Fault lost = refused;  // 0.15 + 0.85 * 0.1765 = 0.30
    lost.status = 0;
    lost.after = true;
    lost.rate = 0.1765;
    lost.seed = seed++;
    sandbox().add_fault(lost);
  }
  Fault probe;
  probe.method = "GET";
  probe.path_prefix = api + "items/";
  probe.query_contains = "nocache";
  // A failing probe; a 503 would be waited for and asked again as a busy marketplace's.
  probe.status = 500;
  probe.rate = 0.3;
  probe.seed = seed++;
  sandbox().add_fault(probe);

  mode(0);
  auto all_ok = [&] {
    for (int r = 1; r < sg().row_count(); ++r)
      if (sg().cell(col::Valitse, r) == "x") return false;
    return true;
  };
  int runs = 0;
  while (runs < 60 && !all_ok()) {
    t->dialogs.answers.clear();
    f().xb4Click();
    ++runs;
  }
  ASSERT_TRUE(all_ok()) << "after " << runs << " runs";

  std::map<std::string, std::vector<Item>> published;
  int drafts = 0;
  sandbox().with_store([&](Store& s) {
    for (const auto& [id, i] : s.items) {
      if (i.title.rfind("Suljettu", 0) != 0 || closed[i.title] == id) continue;
      if (i.published)
        published[i.title].push_back(i);
      else
        ++drafts;
    }
    return 0;
  });
  int rows = 0;
  for (int r = 1; r < sg().row_count(); ++r) {
    const std::string title = sg().cell(col::Title, r);
    if (title.rfind("Suljettu", 0) != 0) continue;
    ++rows;
    SCOPED_TRACE(title);
    EXPECT_EQ(sg().cell(col::Tila, r), "OK");
    const auto& list = published[title];
    ASSERT_EQ(list.size(), 1u);
    const Item& n = list[0];
    EXPECT_EQ(std::to_string(n.id), sg().cell(col::UusiId, r));
    const Item old = item(std::to_string(closed[title]));
    EXPECT_EQ(status(old), "closed");
    EXPECT_EQ(n.starting_price, old.starting_price);
    EXPECT_EQ(n.closing_time - n.list_time, 7 * 86400);
    ASSERT_EQ(n.pictures.size(), old.pictures.size());
    EXPECT_EQ(picture_bytes(n), picture_bytes(old));  // the same pictures, in order
  }
  EXPECT_EQ(rows, listings);
  EXPECT_EQ(published.size(), static_cast<std::size_t>(listings));
  int dropped = 0;
  for (const auto& r : sandbox().requests()) dropped += r.dropped;
  const double total_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("[ relist ] %d runs, %d answers lost, %d drafts left, fetch %.1f s, total %.1f s\n",
              runs, dropped, drafts, fetched_s, total_s);
  RecordProperty("runs", runs);
  RecordProperty("drafts_left", drafts);
}
}  // namespace

// A queue list whose rows name closed listings (the closed window suggests opening such a
// list on the new listings' side) is new listings: the relistings of those closed
// listings are not its rows' results.
TEST_F(RelistRun, QueueListOfClosedNumbersGetsNothingFromTheirRelistings) {
  fetch();
  mark({lamp});
  mode(0);
  f().xb4Click();
  ASSERT_EQ(sg().cell(col::Tila, row(lamp)), "OK");
  Grid queue(col::Count, 2);
  setup_listing_grid(queue);
  for (int c = 1; c < col::Count; ++c) queue.set_cell(c, 1, sg().cell(c, row(lamp)));
  queue.set_cell(col::Title, 1, "Uusi p\xf6yt\xe4lamppu");
  queue.set_cell(col::Tila, 1, "");
  queue.set_cell(col::UusiId, 1, "");
  queue.set_cell(col::Valitse, 1, "x");
  const std::string list = app().data_folder + "kohdelistat/uudet.vki";
  ASSERT_TRUE(SimplSaveToFile(queue, list));
  TForm1& f1 = app().form1();
  f1.list_modified = false;
  ASSERT_TRUE(f1.open_list_file(list));
  EXPECT_EQ(f1.sg.cell(col::Tila, 1), "");
  EXPECT_EQ(f1.sg.cell(col::UusiId, 1), "");
  EXPECT_EQ(f1.sg.cell(col::Valitse, 1), "x");
}
