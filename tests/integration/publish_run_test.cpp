// The publishing run against the sandbox marketplace: what is sent, what the rows show
// afterwards, and what a second run does with rows that failed half way.
#include "queue/publish_run.h"

#include <map>
#include <set>

#include "app/tform7.h"
#include "editor/tform2.h"
#include "https_too.h"
#include "listing/list_files.h"
#include "listing/listing_row.h"
#include "listing/run_journal.h"
#include "pictures/bitmap.h"
#include "pictures/jpeg_write.h"
#include "queue/tform1.h"
#include "sandbox_fixture.h"
#include "temp_dir.h"
#include "util/files.h"

namespace {
using tuvora_sandbox::Fault;
using tuvora_sandbox::Item;
using tuvora_sandbox::Store;

// The text begins with the expected text.
#define EXPECT_STARTS(text, expected)                         \
  do {                                                        \
    const std::string expected_ = (expected);                 \
    EXPECT_EQ((text).substr(0, expected_.size()), expected_); \
  } while (0)

class PublishRunTest : public SandboxTest {
 protected:
  TForm1& f1() { return app().form1(); }
  Grid& sg() { return f1().sg; }

  void SetUp() override {
    SandboxTest::SetUp();
    f1().userid.text = "demo";
    f1().password.text = "demo";
    f1().kirjaudu();
    ASSERT_TRUE(f1().Log_out.visible);
    sandbox().clear_requests();
  }

  // A JPEG in the pictures folder; its bytes differ by the seed.
  std::string picture(const std::string& name, int seed) {
    Bitmap b(24 + seed % 7, 16);
    b.fill(static_cast<Color>(seed * 2654435761u & 0xFFFFFF));
    EXPECT_TRUE(write_jpeg(b, app().data_folder + "ilmoitustenkuvat/" + name));
    return name;
  }

  // Appends a marked auction row with `pictures` pictures.
  int add_row(const std::string& title, int pictures = 0, const char* category = "3") {
    int r = sg().row_count();
    if (r == 2 && sg().cell(col::Title, 1).empty())
      r = 1;
    else
      sg().set_row_count(r + 1);
    sg().set_cell(col::Nro, r, std::to_string(r));
    sg().set_cell(col::Title, r, title);
    sg().set_cell(col::Kpl, r, "1");
    sg().set_cell(col::OsastonId, r, category);
    sg().set_cell(col::Aukioloaika, r, "7");
    sg().set_cell(col::Kuvaus, r, "<p>" + title + "</p>");
    sg().set_cell(col::Tyyli, r, "1");
    sg().set_cell(col::Lahtohinta, r, std::to_string(r));
    sg().set_cell(col::Korotus, r, "1");
    sg().set_cell(col::Kunto, r, "3");
    sg().set_cell(col::Ulkomaat, r, "0");
    sg().set_cell(col::Postinumero, r, "33100");
    sg().set_cell(col::Maksutavat, r, "100000");
    sg().set_cell(col::Toimitustavat, r, "100");
    PictureSlots slots;
    for (int k = 0; k < pictures; ++k)
      slots[k] = picture(title + "_" + std::to_string(k) + ".jpg", r * 10 + k);
    sg().set_cell(col::Image, r, merge_slots(slots));
    sg().set_cell(col::Valitse, r, "x");
    return r;
  }

  // Listings of the sandbox by title.
  std::multimap<std::string, Item> listings() {
    return sandbox().with_store([](Store& s) {
      std::multimap<std::string, Item> m;
      for (const auto& [id, i] : s.items)
        if (i.seller_id == 1000001 && i.title.rfind("Rivi", 0) == 0) m.emplace(i.title, i);
      return m;
    });
  }
  std::string picture_bytes(tuvora_sandbox::Id id) {
    return sandbox().with_store([id](Store& s) { return s.pictures.at(id).bytes; });
  }
  std::string file_bytes(const std::string& name) {
    std::string b;
    read_file(app().data_folder + "ilmoitustenkuvat/" + name, b);
    return b;
  }
  int count(const std::string& method, const std::string& path_part) {
    int n = 0;
    for (const auto& r : sandbox().requests())
      if (r.method == method && r.path.find(path_part) != std::string::npos) ++n;
    return n;
  }
  void fault(const char* method, const std::string& path, int status, bool after, int times = 1) {
    Fault f;
    f.method = method;
    f.path_prefix = std::string(tuvora_sandbox::api_path) + path;
    f.status = status;
    f.after = after;
    f.times = times;
    sandbox().add_fault(f);
  }
};

// A run started from another window while one goes on (the relisting window, while the
// queue's run pumps) is refused before it sends anything.
TEST_F(PublishRunTest, ASecondRunInTheSameProgramIsRefused) {
  add_row("Rivi A", 0);
  add_row("Rivi B", 0);
  Grid other = sg();
  std::string second_refusal = "-";
  t->pump.hook = [&] {
    if (second_refusal != "-" || !f1().progress.visible) return;
    const std::size_t before = sandbox().requests().size();
    PublishRun second(app(), other);
    second.run_rows();
    second_refusal = second.refusal;
    EXPECT_EQ(sandbox().requests().size(), before);
  };
  f1().ilmoitakohteetClick();
  t->pump.hook = nullptr;
  EXPECT_EQ(second_refusal, another_run_message);
  EXPECT_STARTS(t->dialogs.shown.back(), "Ilmoitettuja: 2\r\n");
  // Once the first has ended, a run goes again.
  PublishRun third(app(), other);
  third.run_rows();
  EXPECT_EQ(third.refusal, "");
}

TEST_F(PublishRunTest, PublishesTheMarkedRowsWithTheirPictures) {
  add_row("Rivi A", 2);
  add_row("Rivi B", 0);
  const int skipped = add_row("Rivi C", 1);
  sg().set_cell(col::Valitse, skipped, "");
  std::vector<std::string> titles;
  t->pump.hook = [&] {
    if (!f1().progress.visible) return;
    if (titles.empty() || titles.back() != f1().progresstitle.caption)
      titles.push_back(f1().progresstitle.caption);
    EXPECT_FALSE(f1().XiPanel1.enabled);
    EXPECT_FALSE(f1().XiPanel2.enabled);
  };
  f1().ilmoitakohteetClick();

  ASSERT_EQ(t->dialogs.shown.size(), 2u);
  EXPECT_EQ(t->dialogs.shown[0],
            "2 kohdetta ilmoitetaan.\r\rKohteiden aukioloaika lomakkeella valittu.");
  EXPECT_STARTS(t->dialogs.shown[1], "Ilmoitettuja: 2\r\n\r\nVirheit\xe4: 0\r\n\r\n");
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Ilmoitetaan kohteita 0/2", "Ilmoitetaan kohteita 1/2"}));
  EXPECT_FALSE(f1().progress.visible);
  EXPECT_TRUE(f1().XiPanel1.enabled && f1().XiPanel2.enabled);

  auto found = listings();
  ASSERT_EQ(found.size(), 2u);
  for (int r : {1, 2}) {
    EXPECT_EQ(sg().cell(col::Tila, r), "OK");
    EXPECT_EQ(sg().cell(col::Valitse, r), "");
    const Item& i = found.find(sg().cell(col::Title, r))->second;
    EXPECT_EQ(sg().cell(col::UusiId, r), std::to_string(i.id));
    EXPECT_TRUE(i.published);
    EXPECT_EQ(i.category_id, 3);
    EXPECT_EQ(i.starting_price, r);
    EXPECT_EQ(i.condition, "good");
    EXPECT_EQ(i.payment_methods, std::vector<std::string>{"wire-transfer"});
    EXPECT_EQ(i.closing_time - i.list_time, 7 * 86400);
  }
  const Item& a = found.find("Rivi A")->second;
  ASSERT_EQ(a.pictures.size(), 2u);
  EXPECT_EQ(picture_bytes(a.pictures[0]), file_bytes("Rivi A_0.jpg"));
  EXPECT_EQ(picture_bytes(a.pictures[1]), file_bytes("Rivi A_1.jpg"));
  EXPECT_EQ(sg().cell(col::Tila, skipped), "");
  // The form went out with the token and the form type; create, pictures, publish in turn.
  std::vector<std::string> order;
  for (const auto& r : sandbox().requests()) {
    if (r.path.find("/items") == std::string::npos) continue;
    order.push_back(r.method + (r.path.find("images") != std::string::npos ? " images" : ""));
    if (r.method == "POST" && r.path.find("images") == std::string::npos) {
      EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
      EXPECT_EQ(r.header("X-TuvoraApiToken"), app().api_token);
    }
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"POST", "POST images", "POST images", "PUT", "POST", "PUT"}));
}

// Rows that name files outside the pictures folder, as any list file can, fail before
// anything is sent; only pictures of the folder go out.
TEST_F(PublishRunTest, PicturesOutsideTheFolderAreNotSent) {
  Bitmap b(32, 24);
  b.fill(0x336699);
  ASSERT_TRUE(write_jpeg(b, app().data_folder + "yksityinen.jpg"));
  const int relative = add_row("Rivi A");
  sg().set_cell(col::Image, relative, "../yksityinen.jpg");
  const int absolute = add_row("Rivi B", 1);
  sg().set_cell(col::Image, absolute,
                sg().cell(col::Image, absolute) + ";" + app().data_folder + "yksityinen.jpg");
  const int inside = add_row("Rivi C", 1);
  f1().ilmoitakohteetClick();

  for (int r : {relative, absolute}) {
    EXPECT_EQ(sg().cell(col::Tila, r), "Virhe!");
    EXPECT_EQ(sg().cell(col::UusiId, r), "");
  }
  EXPECT_EQ(sg().cell(col::Tila, inside), "OK");
  EXPECT_EQ(count("POST", "/images"), 1);
  EXPECT_EQ(listings().size(), 1u);
  bool logged = false;
  for (const std::string& line : app().errorlog.lines)
    logged = logged || line.ends_with("kuvakansion JPEG-kuva: ../yksityinen.jpg");
  EXPECT_TRUE(logged);
}

TEST_F(PublishRunTest, ChecksStopTheRunBeforeAnythingIsSent) {
  f1().ilmoitakohteetClick();
  EXPECT_EQ(t->dialogs.last(), "Yht\xe4\xe4n kohdetta ei ole valittu..");

  add_row("Rivi A");
  const int hybrid = add_row("Rivi B");
  sg().set_cell(col::Tyyli, hybrid, "2");
  f1().ilmoitakohteetClick();
  EXPECT_STARTS(
      t->dialogs.last(),
      "Kauppatapa \"Tarjoa tai ostaheti\" ei ole en\xe4\xe4 k\xe4ytett\xe4viss\xe4, rivi: "
      "2\r\rVoit");

  sg().set_cell(col::Tyyli, hybrid, "1");
  t->dialogs.answers.push_back(DialogResult::Cancel);  // the confirmation
  f1().ilmoitakohteetClick();
  EXPECT_EQ(count("POST", "items"), 0);
  EXPECT_EQ(count("PUT", "items"), 0);
}

TEST_F(PublishRunTest, UnknownCategoryFailsWithoutARequest) {
  add_row("Rivi A", 0, "99999999");
  f1().ilmoitakohteetClick();
  EXPECT_EQ(sg().cell(col::Tila, 1), "Osasto virhe!");
  EXPECT_EQ(sg().cell(col::Valitse, 1), "x");
  EXPECT_EQ(count("POST", "items"), 0);
  EXPECT_STARTS(t->dialogs.last(), "Ilmoitettuja: 0\r\n\r\nVirheit\xe4: 1");
}

// Each step fails once in its own way; the second run publishes each listing exactly once.
VORKALO_HTTPS_TOO(PublishRunTest.SecondRunFinishesRowsThatFailedHalfWay);
TEST_F(PublishRunTest, SecondRunFinishesRowsThatFailedHalfWay) {
  add_row("Rivi A", 1);  // create refused
  add_row("Rivi B", 1);  // picture refused
  add_row("Rivi C", 1);  // published, answer lost
  add_row("Rivi D", 1);  // created, answer lost
  fault("POST", "items", 400, false);
  fault("POST", "items/", 500, false);
  fault("PUT", "items/", 0, true);
  bool armed = false;
  t->pump.hook = [&] {
    if (!armed && f1().prog.position == 3) {  // C done: D next
      armed = true;
      fault("POST", "items", 0, true);
    }
  };
  f1().ilmoitakohteetClick();
  t->pump.hook = nullptr;
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(sg().cell(col::Tila, r), "Virhe!") << r;
    EXPECT_EQ(sg().cell(col::Valitse, r), "x") << r;
  }
  EXPECT_EQ(sg().cell(col::UusiId, 1), "");
  EXPECT_FALSE(sg().cell(col::UusiId, 2).empty());  // the picture failed after the create
  EXPECT_FALSE(sg().cell(col::UusiId, 3).empty());
  EXPECT_EQ(sg().cell(col::UusiId, 4), "");
  bool logged = false;
  for (const auto& l : app().errorlog.lines)
    logged |= l.find("API Uusi kohde 1. vaihe: ") != std::string::npos &&
              l.find("Palvelussa on h") != std::string::npos;
  EXPECT_TRUE(logged);

  sandbox().clear_requests();
  const std::string published_id = sg().cell(col::UusiId, 3);
  f1().ilmoitakohteetClick();
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(sg().cell(col::Tila, r), "OK") << r;
    EXPECT_EQ(sg().cell(col::Valitse, r), "") << r;
  }
  EXPECT_EQ(sg().cell(col::UusiId, 3), published_id);  // found by the probe, nothing sent
  EXPECT_EQ(count("POST", "items") - count("POST", "images"), 3);
  EXPECT_EQ(count("PUT", "items"), 3);
  EXPECT_EQ(count("GET", "items"), 2);  // the probes of B and C
  std::map<std::string, int> published, drafts;
  for (const auto& [title, i] : listings()) ++(i.published ? published : drafts)[title];
  for (const char* title : {"Rivi A", "Rivi B", "Rivi C", "Rivi D"})
    EXPECT_EQ(published[title], 1) << title;
  EXPECT_EQ(drafts, (std::map<std::string, int>{{"Rivi B", 1}, {"Rivi D", 1}}));
}

// While a row is in flight its state cell holds the journal's interim "Virhe!"; the grid
// shows it as being published, not as failed, and keeps that row current (and so in view).
TEST_F(PublishRunTest, TheRowInFlightShowsAsBeingPublished) {
  for (const char* title : {"Rivi A", "Rivi B", "Rivi C"}) add_row(title, 1);
  int seen = 0;
  t->pump.hook = [&] {
    for (int r = 1; r < sg().row_count(); ++r) {
      if (sg().cell(col::Tila, r) != "Virhe!" || sg().cell(col::UusiId, r).empty()) continue;
      ++seen;
      const CellStyle s = f1().sgDrawCell(col::Tila, r);
      EXPECT_EQ(s.text, "Ilmoitetaan..") << r;
      EXPECT_NE(s.font_color, clRed) << r;
      EXPECT_EQ(sg().current_row, r);
    }
  };
  f1().ilmoitakohteetClick();
  EXPECT_GT(seen, 0);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(sg().cell(col::Tila, r), "OK");
    EXPECT_EQ(f1().sgDrawCell(col::Tila, r).text, "OK");
  }
  // A row that failed for good shows as failed once the run is over.
  sg().set_cell(col::Tila, 2, "Virhe!");
  EXPECT_EQ(f1().sgDrawCell(col::Tila, 2).text, "Virhe!");
  EXPECT_EQ(f1().sgDrawCell(col::Tila, 2).font_color, clRed);
}

TEST_F(PublishRunTest, StopEndsTheRunAfterTheCurrentRow) {
  for (const char* title : {"Rivi A", "Rivi B", "Rivi C"}) add_row(title, 1);
  t->pump.hook = [&] {
    if (f1().prog.position == 1 && !app().stop_flag) f1().progressstopClick();
  };
  f1().ilmoitakohteetClick();
  EXPECT_EQ(sg().cell(col::Tila, 1), "OK");
  EXPECT_EQ(sg().cell(col::Tila, 2), "");
  EXPECT_EQ(sg().cell(col::Valitse, 2), "x");
  EXPECT_EQ(count("POST", "items") - count("POST", "images"), 1);
  EXPECT_STARTS(t->dialogs.last(), "Ilmoitettuja: 1\r\n\r\nVirheit\xe4: 0\r\n\r\nK");
  EXPECT_FALSE(f1().progress.visible);
}

}  // namespace

namespace {
// 100 rows of 1 to 3 pictures; 30 % of the create, picture and publish requests fail at
// random, half refused and half processed with the answer lost. The run is repeated on the
// rows still marked until every row is "OK". A row of three pictures gets through one run
// only about one time in five, so ten runs leave a few rows behind; 25 leave none.
VORKALO_HTTPS_TOO(PublishRunTest.FaultsNeverGiveADuplicateListing);
TEST_F(PublishRunTest, FaultsNeverGiveADuplicateListing) {
  constexpr int rows = 100;
  for (int k = 1; k <= rows; ++k) {
    char title[16];
    std::snprintf(title, sizeof title, "Rivi %03d", k);
    add_row(title, 1 + k % 3);
  }
  const std::string api = tuvora_sandbox::api_path;
  std::uint32_t seed = 7;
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
  int runs = 0;
  auto all_ok = [&] {
    for (int r = 1; r < sg().row_count(); ++r)
      if (sg().cell(col::Tila, r) != "OK") return false;
    return true;
  };
  while (runs < 25 && !all_ok()) {
    t->dialogs.answers.clear();
    f1().ilmoitakohteetClick();
    ++runs;
  }
  if (!all_ok()) {
    for (int r = 1; r < sg().row_count(); ++r)
      if (sg().cell(col::Tila, r) != "OK")
        ADD_FAILURE() << sg().cell(col::Title, r) << ": " << sg().cell(col::Tila, r) << " "
                      << sg().cell(col::UusiId, r);
    for (const auto& l : app().errorlog.lines) std::printf("%s\n", l.c_str());
  }
  ASSERT_TRUE(all_ok()) << "after " << runs << " runs";

  int drafts = 0, dropped = 0;
  std::map<std::string, std::vector<Item>> published;
  for (const auto& [title, i] : listings()) {
    if (i.published)
      published[title].push_back(i);
    else
      ++drafts;
  }
  for (const auto& r : sandbox().requests()) dropped += r.dropped;
  ASSERT_EQ(published.size(), static_cast<std::size_t>(rows));
  for (int r = 1; r < sg().row_count(); ++r) {
    const std::string& title = sg().cell(col::Title, r);
    const auto& list = published[title];
    ASSERT_EQ(list.size(), 1u) << title;
    const Item& i = list[0];
    EXPECT_EQ(std::to_string(i.id), sg().cell(col::UusiId, r)) << title;
    EXPECT_EQ(i.starting_price, r) << title;
    EXPECT_EQ(i.description, "<p>" + title + "</p>");
    EXPECT_EQ(i.postal_code, "33100");
    const PictureSlots slots = split_slots(sg().cell(col::Image, r));
    ASSERT_EQ(i.pictures.size(), static_cast<std::size_t>(1 + r % 3)) << title;
    for (std::size_t k = 0; k < i.pictures.size(); ++k)
      EXPECT_EQ(picture_bytes(i.pictures[k]), file_bytes(slots[k])) << title << " picture " << k;
  }
  std::printf("[ publish ] %d runs, %d answers lost, %d unpublished drafts left behind\n", runs,
              dropped, drafts);
  RecordProperty("runs", runs);
  RecordProperty("drafts_left", drafts);
}
}  // namespace

namespace {
// The program stopped in the middle of a run (here: the list as saved before the run is
// opened again, as after a kill): the rows get back what the journal holds, and the next
// run probes the listing whose answer was lost instead of publishing it again.
TEST_F(PublishRunTest, ListSavedBeforeTheRunComesBackWithWhatTheRunDid) {
  add_row("Rivi A", 1);
  add_row("Rivi B", 2);
  add_row("Rivi C", 1);
  const std::string list = app().data_folder + "kohdelistat/lista.vki";
  ASSERT_TRUE(SimplSaveToFile(sg(), list));
  f1().list_file_name = list;       // as saved from the window
  fault("PUT", "items/", 0, true);  // row A published, its answer lost
  t->pump.hook = [&] {
    if (f1().prog.position == 2) f1().progressstopClick();  // B done: stopped before C
  };
  f1().ilmoitakohteetClick();
  t->pump.hook = nullptr;
  const std::string a = sg().cell(col::UusiId, 1), b = sg().cell(col::UusiId, 2);
  ASSERT_EQ(sg().cell(col::Tila, 1), "Virhe!");
  ASSERT_EQ(sg().cell(col::Tila, 2), "OK");
  EXPECT_TRUE(f1().list_modified);

  f1().list_modified = false;  // a new session: only the files are left
  ASSERT_TRUE(f1().open_list_file(list));
  EXPECT_EQ(sg().cell(col::Tila, 1), "Virhe!");
  EXPECT_EQ(sg().cell(col::UusiId, 1), a);
  EXPECT_EQ(sg().cell(col::Valitse, 1), "x");
  EXPECT_EQ(sg().cell(col::Tila, 2), "OK");
  EXPECT_EQ(sg().cell(col::UusiId, 2), b);
  EXPECT_EQ(sg().cell(col::Valitse, 2), "");
  EXPECT_EQ(sg().cell(col::Tila, 3), "");
  EXPECT_TRUE(f1().list_modified);  // the list does not show these yet

  sandbox().clear_requests();
  f1().ilmoitakohteetClick();
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(sg().cell(col::Tila, r), "OK") << r;
  EXPECT_EQ(count("POST", "items") - count("POST", "images"), 1);  // C only
  std::map<std::string, int> published;
  for (const auto& [title, i] : listings()) published[title] += i.published;
  EXPECT_EQ(published, (std::map<std::string, int>{{"Rivi A", 1}, {"Rivi B", 1}, {"Rivi C", 1}}));

  // Saved: the list holds the results now and the journal lets them go.
  t->dialogs.files.push_back({true, list, 1});
  ASSERT_TRUE(f1().tallenna_lista());
  EXPECT_TRUE(RunJournal(app().data_folder).entries().empty());
}

// The session ends in the middle of a run over a list saved before it: the rows done so
// far go to the recovery file, which gives them back at the next start.
TEST_F(PublishRunTest, SessionEndDuringARunWritesTheRecoveryFile) {
  add_row("Rivi A", 1);
  add_row("Rivi B", 1);
  f1().list_modified = false;  // as just saved
  t->pump.hook = [&] {
    if (f1().prog.position == 1 && f1().visible) f1().session_end();
  };
  f1().ilmoitakohteetClick();
  t->pump.hook = nullptr;
  ASSERT_TRUE(file_exists(f1().recovery_file()));
  Grid saved(col::Count, 2);
  setup_listing_grid(saved);
  std::string error;
  ASSERT_TRUE(SimplLoadFromFile(saved, f1().recovery_file(), error));
  EXPECT_EQ(saved.cell(col::Tila, 1), "OK");
  EXPECT_EQ(saved.cell(col::UusiId, 1), sg().cell(col::UusiId, 1));
  EXPECT_EQ(saved.cell(col::Tila, 2), "");
}

// While the run works on the rows nothing changes what it finds them by: no editing in
// place or in the editor, no drag marks. Outside a run, a copy is a new listing, and a row
// saved from the editor keeps what the next run must probe.
TEST_F(PublishRunTest, RowsKeepTheirIdentityWhileTheRunWorksOnThem) {
  add_row("Rivi A", 1);
  add_row("Rivi B", 1);
  const int idle = add_row("Rivi C", 1);
  sg().set_cell(col::Valitse, idle, "");
  bool tried = false;
  t->pump.hook = [&] {
    if (!f1().run_active || tried) return;
    tried = true;
    EXPECT_FALSE(f1().sgCanEdit(col::Title, 2));
    sg().current_row = 2;
    f1().XiButton2Click();  // "Muokkaa" / Ctrl+E
    EXPECT_FALSE(app().form2().visible);
    f1().sgMouseDown(col::Valitse, 2, TForm1::MouseButton::Left, false);
    f1().sgSelectCell(col::Valitse, idle);  // dragged over the idle row
    f1().sgMouseUp();
    EXPECT_EQ(sg().cell(col::Valitse, idle), "");
  };
  f1().ilmoitakohteetClick();
  t->pump.hook = nullptr;
  EXPECT_TRUE(tried);
  EXPECT_EQ(sg().cell(col::Tila, 1), "OK");
  EXPECT_EQ(sg().cell(col::Tila, 2), "OK");
  EXPECT_EQ(listings().size(), 2u);

  // A copy of a published row is a listing of its own.
  sg().current_row = 1;
  f1().Kopioitamakohde();
  sg().current_row = idle;
  f1().Liita();
  EXPECT_EQ(sg().cell(col::Title, idle + 1), "Rivi A");
  EXPECT_EQ(sg().cell(col::Tila, idle + 1), "");
  EXPECT_EQ(sg().cell(col::UusiId, idle + 1), "");

  // The editor's save of a row created but not confirmed keeps its state and number.
  sg().set_cell(col::Tila, 2, "Virhe!");
  sg().current_row = 2;
  f1().XiButton2Click();
  ASSERT_TRUE(app().form2().visible);
  app().form2().XiButton4Click();
  EXPECT_EQ(sg().cell(col::Tila, 2), "Virhe!");
  EXPECT_FALSE(sg().cell(col::UusiId, 2).empty());
}

// The probe compares titles: a row naming another listing's number is not counted as
// published (it was copied from a failed row, or its list was edited), and nothing is made.
TEST_F(PublishRunTest, ProbeOfAnotherListingLeavesTheRowFailed) {
  add_row("Rivi A", 1);
  f1().ilmoitakohteetClick();
  const std::string a = sg().cell(col::UusiId, 1);
  const int b = add_row("Rivi B", 1);
  sg().set_cell(col::Tila, b, "Virhe!");
  sg().set_cell(col::UusiId, b, a);
  sandbox().clear_requests();
  f1().ilmoitakohteetClick();
  EXPECT_EQ(sg().cell(col::Tila, b), "Virhe!");
  EXPECT_EQ(sg().cell(col::Valitse, b), "x");
  EXPECT_EQ(count("POST", "items"), 0);
  EXPECT_EQ(last_log(), "Kohde " + a + " on eri kohde: \"Rivi A\", rivill\xe4 \"Rivi B\"");
}

// "Pysäytä" pressed while the sign-in is due for renewal stays pressed: the renewal before
// the publish step no longer lets the run go on through the rest of the rows.
TEST_F(PublishRunTest, StopSurvivesASignInRenewal) {
  for (const char* title : {"Rivi A", "Rivi B", "Rivi C"}) add_row(title, 1);
  bool pressed = false;
  t->pump.hook = [&] {
    if (pressed || sg().cell(col::UusiId, 1).empty() || !f1().run_active) return;
    pressed = true;  // during the first picture's upload
    f1().progressstopClick();
    t->clock.tick += 31 * 60 * 1000;  // the token is old now
  };
  f1().ilmoitakohteetClick();
  t->pump.hook = nullptr;
  EXPECT_EQ(count("POST", "items") - count("POST", "images"), 1);
  EXPECT_EQ(sg().cell(col::Tila, 2), "");
  EXPECT_EQ(sg().cell(col::Tila, 3), "");
  EXPECT_EQ(t->dialogs.last().find("Kirjautuminen on vanhentunut"), std::string::npos);
}
}  // namespace

// ---- rows keep their own identity across an interruption

class RunIdentityTest : public PublishRunTest {
 protected:
  std::string list() { return app().data_folder + "kohdelistat/lista.vki"; }
  void save() { ASSERT_TRUE(SimplSaveToFile(sg(), list())); }
  // A new session after a kill: nothing of the old one is left but the files.
  void reopen(const std::string& file) {
    f1().list_modified = false;
    t->dialogs.shown.clear();
    ASSERT_TRUE(f1().open_list_file(file));
  }
  void stop_after(int rows) {
    t->pump.hook = [this, rows] {
      if (f1().prog.position == rows && !app().stop_flag) f1().progressstopClick();
    };
  }
  void run() {
    f1().ilmoitakohteetClick();
    t->pump.hook = nullptr;
  }
  std::map<std::string, int> published_by_title() {
    std::map<std::string, int> m;
    for (const auto& [title, i] : listings()) m[title] += i.published;
    return m;
  }
  bool shown_part(const std::string& part) {
    for (const std::string& s : t->dialogs.shown)
      if (s.find(part) != std::string::npos) return true;
    return false;
  }
};

// Pictures named outside the pictures folder are copied in before the journal gives the
// rows back, under names taken from their bytes: a run stopped and run again makes each
// listing once.
TEST_F(RunIdentityTest, PicturesFromOutsideKeepTheirRowsAcrossAnInterruption) {
  TempDir outside;
  for (const char* title : {"Rivi A", "Rivi B", "Rivi C"}) {
    const int r = add_row(title);
    Bitmap b(20 + r, 14);
    b.fill(static_cast<Color>(r * 2654435761u & 0xFFFFFF));
    const std::string file = outside.folder() + "kuva" + std::to_string(r) + ".jpg";
    ASSERT_TRUE(write_jpeg(b, file));
    sg().set_cell(col::Image, r, file);
  }
  save();
  reopen(list());
  stop_after(2);
  run();
  reopen(list());  // the list on disk still names the pictures outside
  run();
  EXPECT_EQ(published_by_title(),
            (std::map<std::string, int>{{"Rivi A", 1}, {"Rivi B", 1}, {"Rivi C", 1}}));
}

// What an interrupted run left belongs to its own list file and to a bounded time: a copy
// of the list, or the same list days later, gets nothing; the same list the same day gets
// its rows back, and the user is told which.
TEST_F(RunIdentityTest, JournalEntriesBelongToTheirListAndTheirTime) {
  add_row("Rivi A");
  add_row("Rivi B");
  save();
  reopen(list());
  run();  // both published; the list is never saved
  ASSERT_EQ(sg().cell(col::Tila, 2), "OK");
  std::string bytes;
  ASSERT_TRUE(read_file(list(), bytes));
  const std::string copy = app().data_folder + "kohdelistat/kopio.vki";
  ASSERT_TRUE(write_file_atomic(copy, bytes));

  reopen(copy);
  EXPECT_EQ(sg().cell(col::Tila, 1), "") << "a copy of the list";
  EXPECT_EQ(sg().cell(col::Valitse, 2), "x");

  reopen(list());
  EXPECT_EQ(sg().cell(col::Tila, 1), "OK") << "the same list, the same day";
  EXPECT_TRUE(shown_part("Rivi B")) << ::testing::PrintToString(t->dialogs.shown);

  t->clock.local += 4;  // four days later
  reopen(list());
  EXPECT_EQ(sg().cell(col::Tila, 1), "") << "the same list, days later";
  EXPECT_EQ(sg().cell(col::Valitse, 1), "x");
}

// Twin rows differing only in their condition each keep their own listing.
TEST_F(RunIdentityTest, TwinRowsKeepTheirOwnListings) {
  const int a = add_row("Rivi kirja");
  const int b = add_row("Rivi kirja");
  sg().set_cell(col::Lahtohinta, b, sg().cell(col::Lahtohinta, a));
  sg().set_cell(col::Kunto, a, "4");
  sg().set_cell(col::Kunto, b, "2");
  save();
  reopen(list());
  fault("POST", "items", 503, false, 1);  // row a is refused once
  run();
  ASSERT_EQ(sg().cell(col::Tila, a), "Virhe!");
  ASSERT_EQ(sg().cell(col::Tila, b), "OK");
  reopen(list());
  EXPECT_EQ(sg().cell(col::Tila, a), "");
  EXPECT_EQ(sg().cell(col::Tila, b), "OK");
  run();
  std::multiset<std::string> conditions;
  for (const auto& [title, i] : listings())
    if (i.published) conditions.insert(i.condition);
  EXPECT_EQ(conditions, (std::multiset<std::string>{"acceptable", "like-new"}));
}

// A damaged line in the middle of the journal stops the next run before anything is sent,
// and the damaged file is kept.
TEST_F(RunIdentityTest, DamagedJournalRefusesTheRun) {
  add_row("Rivi A");
  add_row("Rivi B");
  add_row("Rivi C");
  save();
  reopen(list());
  stop_after(2);
  run();
  const std::string journal = RunJournal(app().data_folder).file();
  std::string text;
  ASSERT_TRUE(read_file(journal, text));
  text[text.find('\t') + 3] ^= 0x01;  // a bit flip in the first record
  ASSERT_TRUE(write_file_atomic(journal, text));
  reopen(list());
  sandbox().clear_requests();
  run();
  EXPECT_EQ(count("POST", "items"), 0);
  EXPECT_TRUE(shown_part("vioittunut")) << ::testing::PrintToString(t->dialogs.shown);
  EXPECT_TRUE(file_exists(journal + ".vioittunut"));
}

// A row copied with its "OK" state and number and marked again is a listing of its own:
// its number is not handed on, and the original row keeps its listing.
TEST_F(RunIdentityTest, ReMarkedOkRowDoesNotPassItsNumberOn) {
  add_row("Rivi A");
  save();
  reopen(list());
  run();
  const std::string first = sg().cell(col::UusiId, 1);
  ASSERT_EQ(sg().cell(col::Tila, 1), "OK");
  sg().set_row_count(3);
  for (int c = 1; c < col::Count; ++c) sg().set_cell(c, 2, sg().cell(c, 1));
  sg().set_cell(col::Title, 2, "Rivi A toinen");
  sg().set_cell(col::Valitse, 2, "x");
  save();
  reopen(list());
  run();
  const std::string second = sg().cell(col::UusiId, 2);
  ASSERT_NE(second, first);
  reopen(list());  // the list saved before this run
  EXPECT_EQ(sg().cell(col::UusiId, 1), first);
  EXPECT_EQ(sg().cell(col::UusiId, 2), second);
}
