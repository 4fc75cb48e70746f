// Reads in flight against the sandbox: several GETs on their way at once give the same rows,
// messages and error-log lines as one at a time; a stop, a busy marketplace, a silent link
// and a short list each end the way they should.
#include <chrono>

#include "app/tform7.h"
#include "listings/tform5.h"
#include "net/http.h"
#include "net/transport.h"
#include "queue/tform1.h"
#include "sales/tform8.h"
#include "sandbox_fixture.h"

namespace {
using clock_type = std::chrono::steady_clock;

class ReadsInFlight : public SandboxTest {
 protected:
  // A fresh program signed in as the seller, reading `w` at a time.
  void start_program(int w) {
    Deployment d = app().deployment();
    d.tuvorakuva_base = sandbox().origin() + tuvora_sandbox::tuvorakuva_path;
    d.reads_in_flight = w;
    t = std::make_unique<TestApp>(d);
    t->clock.tick = 1000;
    t->clock.local = SystemClock().now();
    app().form1().userid.text = "demo";
    app().form1().password.text = "demo";
    ASSERT_TRUE(app().form1().apilogin());
    ASSERT_EQ(app().xmlhttp->reads_in_flight(), w);
  }
  void seed(bool sales, int count) {
    sandbox().reset();
    sandbox().with_store([&](tuvora_sandbox::Store& s) {
      if (sales)
        tuvora_sandbox::seed_sales_bench(s, count);
      else
        tuvora_sandbox::seed_bulk(s, count);
    });
  }
  // Slow answers for some documents so that later ones overtake them, and faults on others:
  // the same documents whatever order the requests come in.
  void add_disorder_and_faults() {
    const std::string items = std::string(tuvora_sandbox::api_path) + "items/";
    const std::string users = std::string(tuvora_sandbox::api_path) + "users/";
    for (const std::string& path : {items, users}) {
      tuvora_sandbox::Fault slow;
      slow.method = "GET";
      slow.path_prefix = path;
      slow.delay_ms = 30;
      slow.rate = 0.3;
      slow.seed = 7;
      slow.by_path = true;
      sandbox().add_fault(slow);
      tuvora_sandbox::Fault broken = slow;
      broken.delay_ms = 0;
      broken.status = 500;
      broken.seed = 11;
      sandbox().add_fault(broken);
    }
  }
  // What the user sees: every cell, every message, every error-log line without its time.
  struct Outcome {
    std::vector<std::string> cells, messages, log;
    bool operator==(const Outcome&) const = default;
  };
  Outcome outcome(const Grid& g) {
    Outcome o;
    for (int r = 0; r < g.row_count(); ++r)
      for (int c = 0; c < g.col_count(); ++c) o.cells.push_back(g.cell(c, r));
    o.messages = t->dialogs.shown;
    for (std::string line : app().errorlog.lines) {
      line = line.substr(line.find(' ', 6) + 1);
      // Each run has a data folder of its own.
      if (const size_t at = line.find(app().data_folder); at != std::string::npos)
        line.replace(at, app().data_folder.size(), "<data>/");
      o.log.push_back(line);
    }
    return o;
  }
  std::size_t requests_below(const std::string& path) {
    std::size_t n = 0;
    for (const auto& r : sandbox().requests())
      if (r.path.rfind(path, 0) == 0) ++n;
    return n;
  }
};
}  // namespace

TEST_F(ReadsInFlight, SixAtATimeGiveWhatOneAtATimeGives) {
  struct Case {
    const char* name;
    bool sales;
    int count;
  };
  for (const Case c : {Case{"sold deals", true, 40}, Case{"closed listings", false, 60}}) {
    std::vector<Outcome> seen;
    seed(c.sales, c.count);  // once: the closing times are the seeding's clock
    for (int w : {1, 6}) {
      sandbox().clear_faults();
      start_program(w);
      add_disorder_and_faults();
      if (c.sales) {
        app().form8().Edit2.text = "100";
        app().form8().fetch_sales();
        seen.push_back(outcome(app().form8().sg));
      } else {
        app().form5().Edit2.text = "100";
        app().form5().xb5Click();
        seen.push_back(outcome(app().form5().sg));
      }
      sandbox().settle();
    }
    EXPECT_GT(seen[0].log.size(), 2u) << c.name;  // faults did happen
    EXPECT_EQ(seen[0].cells, seen[1].cells) << c.name;
    EXPECT_EQ(seen[0].messages, seen[1].messages) << c.name;
    EXPECT_EQ(seen[0].log, seen[1].log) << c.name;
  }
}

TEST_F(ReadsInFlight, StopWithSixInFlightCommitsAndStartsNothingMore) {
  seed(false, 60);
  // Every document takes a while: six are always on their way.
  tuvora_sandbox::Fault slow;
  slow.method = "GET";
  slow.path_prefix = std::string(tuvora_sandbox::api_path) + "items/";
  slow.delay_ms = 40;
  sandbox().add_fault(slow);
  start_program(6);
  TForm5& f = app().form5();
  f.Edit2.text = "100";
  f.haekuvat.checked = false;
  int rows_at_stop = -1;
  std::size_t asked_at_stop = 0;
  clock_type::time_point stopped_at;
  t->pump.hook = [&] {
    if (rows_at_stop < 0 && f.sg.row_count() - 1 >= 10) {
      rows_at_stop = f.sg.row_count() - 1;
      asked_at_stop = requests_below(slow.path_prefix);
      stopped_at = clock_type::now();
      f.pysaytaClick();
    }
  };
  f.xb5Click();
  const auto took = clock_type::now() - stopped_at;
  ASSERT_EQ(rows_at_stop, 10);
  EXPECT_LT(took, std::chrono::milliseconds(500));
  EXPECT_EQ(f.sg.row_count(), rows_at_stop + 1);  // nothing committed after the stop
  EXPECT_EQ(app().xmlhttp->reads_ahead(), 0u);
  sandbox().settle();
  // Nothing was sent after the stop; at most six were on their way, some perhaps not yet
  // seen by the server then.
  EXPECT_LE(requests_below(slow.path_prefix), asked_at_stop + 6);
  EXPECT_LE(asked_at_stop, static_cast<std::size_t>(rows_at_stop + 12));
  EXPECT_TRUE(app().errorlog.lines.empty());
}

TEST_F(ReadsInFlight, BusyMarketplaceIsWaitedForAsAsked) {
  seed(false, 20);
  start_program(6);
  // The first document asked for answers 429 once, asking for a second's wait.
  tuvora_sandbox::Fault busy;
  busy.method = "GET";
  busy.path_prefix = std::string(tuvora_sandbox::api_path) + "items/";
  busy.status = 429;
  busy.retry_after = 1;
  busy.times = 1;
  sandbox().add_fault(busy);
  TForm5& f = app().form5();
  std::vector<std::string> captions;
  t->pump.hook = [&] {
    if (captions.empty() || captions.back() != f.progress.caption)
      captions.push_back(f.progress.caption);
  };
  f.haekuvat.checked = false;
  f.xb5Click();
  EXPECT_EQ(f.sg.row_count(), 28);  // and the demo seller's own 7
  for (int r = 1; r < f.sg.row_count(); ++r) EXPECT_NE(f.sg.cell(col::Tila, r), "Lukuvirhe");
  EXPECT_TRUE(t->dialogs.shown.empty()) << t->dialogs.last();
  EXPECT_TRUE(app().errorlog.lines.empty());
  // The wait shows in the caption, then the caption is what it was.
  // (The first pump may already come during the wait.)
  std::string seen;
  for (const auto& c : captions) seen += c + " | ";
  const std::vector<std::string> plain{"Haetaan kohteita..", "Tuvora pyysi odottamaan 1 s..",
                                       "Haetaan kohteita.."};
  EXPECT_TRUE(captions == plain ||
              captions == std::vector<std::string>(plain.begin() + 1, plain.end()))
      << seen;
  // Nothing was sent from the refusal until the second had passed, but what was already
  // on its way before the refusal reached the program (those arrive at once).
  const auto log = sandbox().requests();
  std::size_t refused = 0;
  while (refused < log.size() && log[refused].path.find("/items/") == std::string::npos) ++refused;
  ASSERT_LT(refused, log.size());
  const auto at = log[refused].received;
  std::size_t during = 0;
  for (const auto& r : log)
    if (r.received > at + std::chrono::milliseconds(300) &&
        r.received < at + std::chrono::milliseconds(950))
      ++during;
  EXPECT_EQ(during, 0u);
  EXPECT_EQ(app().xmlhttp->window(), 3);  // halved
}

TEST_F(ReadsInFlight, SilentLinkEndsTheFetchAfterThreeTimeOuts) {
  for (bool sales : {true, false}) {
    seed(sales, 30);
    start_program(1);
    app().xmlhttp->longest_wait_ms = 300;
    tuvora_sandbox::Fault silent;
    silent.method = "GET";
    silent.path_prefix = std::string(tuvora_sandbox::api_path) + "items/";
    silent.delay_ms = 3000;
    sandbox().add_fault(silent);
    const auto began = clock_type::now();
    if (sales) {
      app().form8().fetch_sales();
    } else {
      app().form5().haekuvat.checked = false;
      app().form5().xb5Click();
    }
    EXPECT_LT(clock_type::now() - began, std::chrono::seconds(3)) << sales;
    EXPECT_EQ(t->dialogs.last().rfind("Tuvora ei vastannut ajoissa", 0), 0u)
        << sales << " " << t->dialogs.last();
    sandbox().settle();
    EXPECT_LE(requests_below(silent.path_prefix), 3u) << sales;
  }
}

TEST_F(ReadsInFlight, AnEmptyPageEndsThePageWalk) {
  start_program(6);
  TForm5& f = app().form5();
  f.Edit2.text = "9999";
  f.haekuvat.checked = false;
  sandbox().clear_requests();
  f.xb5Click();
  EXPECT_EQ(f.sg.row_count(), 8);
  std::size_t pages = 0;
  for (const auto& r : sandbox().requests())
    if (r.path.find("/sales") != std::string::npos) ++pages;
  EXPECT_EQ(pages, 2u);  // the listings' page and the empty one after it
}

TEST_F(ReadsInFlight, StopDuringPictureDownloadsMarksNothingFailed) {
  seed(false, 20);
  start_program(6);
  tuvora_sandbox::Fault slow;
  slow.method = "GET";
  slow.path_prefix = tuvora_sandbox::tuvorakuva_path;
  slow.delay_ms = 300;
  sandbox().add_fault(slow);
  TForm5& f = app().form5();
  f.haekuvat.checked = true;
  t->pump.hook = [&] {
    if (!app().stop_flag && requests_below(slow.path_prefix) > 0) f.pysaytaClick();
  };
  f.xb5Click();
  EXPECT_TRUE(app().stop_flag);
  for (int r = 1; r < f.sg.row_count(); ++r) EXPECT_NE(f.sg.cell(col::Tila, r), "Kuva virhe!") << r;
  EXPECT_TRUE(app().errorlog.lines.empty()) << app().errorlog.lines.front();
}
