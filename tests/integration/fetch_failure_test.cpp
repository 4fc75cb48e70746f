// Every window's fetch against a marketplace that answers too late or refuses: the failure's
// own message with the error log offered, and no list that reads as a fresh result.
#include "app/fetch_failure.h"

#include <functional>
#include <tuple>

#include "editor/tform2.h"
#include "listing/listing_row.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "net/signin.h"
#include "net/transport.h"
#include "queue/tform1.h"
#include "sales/tform10.h"
#include "sales/tform8.h"
#include "sandbox_fixture.h"

namespace {
using Rows = std::vector<std::vector<std::string>>;

Rows rows_of(const Grid& g) {
  Rows out;
  for (int r = 1; r < g.row_count(); ++r) out.push_back(g.row(r));
  return out;
}

class FetchFailure : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    app().form1().userid.text = "demo";
    app().form1().password.text = "demo";
    app().form1().kirjaudu();
    ASSERT_FALSE(app().api_token.empty());
    // A late answer is waited for a moment only, so the time-out comes at once.
    app().xmlhttp->longest_wait_ms = 200;
  }

  struct Fetch {
    const char* name;
    std::string fault_path;  // where the marketplace fails
    std::string not_fetched;
    std::function<void()> run;
    std::function<Rows()> rows;            // the window's list; null: the window has none
    std::function<void()> before_failing;  // makes the second run ask again
    Form* list_window;                     // the window whose caption tells of the failure
    bool rows_kept;
  };

  std::vector<Fetch> fetches() {
    App& a = app();
    const std::string api = tuvora_sandbox::api_path, www = tuvora_sandbox::www_path;
    TForm9& f9 = a.form9();
    TForm8& f8 = a.form8();
    f8.Edit2.text = "50";
    return {
        {"open listings", api + "users/", "kohteita", [&f9] { f9.xb5Click(); },
         [&f9] { return rows_of(f9.sg9); }, nullptr, &f9, true},
        {"closed listings", api + "users/", "kohteita", [&a] { a.form5().xb5Click(); },
         [&a] { return rows_of(a.form5().sg); }, nullptr, &a.form5(), true},
        {"sold listings", api + "users/", "kohteita", [&f8] { f8.fetch_sales(); },
         [&f8] { return rows_of(f8.sg); }, nullptr, &f8, true},
        // The feedback list is emptied before it is read.
        {"feedback", www + "omasivu/purchase-feedback/", "palautepyynt\xf6j\xe4",
         [&a] { a.form10().xb5Click(); }, nullptr, nullptr, &a.form10(), false},
        {"bidders", api + "items/", "kaikkia huutajia", [&f9] { f9.XiButton3Click(); }, nullptr,
         [&f9] {
           for (int r = 1; r < f9.sg9.row_count(); ++r) f9.sg9.set_cell(ocol::Huutaja, r, "");
         },
         nullptr, false},
        {"visitor counts", www + "kohteet/", "kaikkia laskureita", [&f9] { f9.XiButton13Click(); },
         nullptr,
         [&f9] {
           for (int r = 1; r < f9.sg9.row_count(); ++r) f9.sg9.set_cell(ocol::Katsottu, r, "");
         },
         nullptr, false},
        {"listing into the editor", api + "items/", "kohdetta",
         [this] {
           t->dialogs.inputs.push_back(sandbox().with_store(
               [](tuvora_sandbox::Store& s) { return std::to_string(s.items.begin()->first); }));
           app().form2().XiButton6Click();
         },
         nullptr, nullptr, nullptr, false},
    };
  }
};
}  // namespace

TEST_F(FetchFailure, LateAndRefusedAnswersShowTheFailureAndKeepTheListHonest) {
  struct Fault {
    int delay_ms, status;
    HttpFailure expected;
  } faults[] = {{700, 0, {HttpFailure::Kind::TimedOut, 0}},
                {0, 503, {HttpFailure::Kind::Refused, 503}}};
  for (const Fault& fault : faults) {
    // Fresh windows for each fault: the first run of a fetch fills them, the second fails.
    if (&fault != faults) SetUp();
    // The open listings are fetched first: bidders and counts work on their rows.
    for (Fetch& f : fetches()) {
      SCOPED_TRACE(std::string(f.name) + (fault.status ? " refused" : " late"));
      sandbox().clear_faults();
      f.run();
      if (f.before_failing) f.before_failing();
      const std::string caption = f.list_window ? f.list_window->caption : std::string();
      const Rows expected_rows = f.rows ? f.rows() : Rows();
      tuvora_sandbox::Fault broken;
      broken.path_prefix = f.fault_path;
      broken.delay_ms = fault.delay_ms;
      broken.status = fault.status;
      sandbox().add_fault(broken);
      t->dialogs.shown.clear();
      t->shell.opened.clear();
      f.run();
      sandbox().settle();

      std::string message = fetch_failure_text(fault.expected, f.not_fetched);
      if (f.rows_kept) message += "\r\n\r\nListan rivit ovat aiemmasta hausta.";
      ASSERT_FALSE(t->dialogs.shown.empty());
      EXPECT_EQ(t->dialogs.shown.back(), message + "\r\n\r\nN\xe4yt\xe4 virhelogi?");
      EXPECT_EQ(t->shell.opened, std::vector<std::string>{app().errorlog_file});
      if (f.rows) {
        EXPECT_EQ(f.rows(), expected_rows);
      }
      if (f.list_window) {
        EXPECT_EQ(f.list_window->caption, caption + fetch_failure_note);
      }
      if (f.name == std::string("feedback")) {
        EXPECT_EQ(rows_of(app().form10().sg10).size(), 1u);
      }
    }
    sandbox().clear_faults();
  }
  // A fetch that works again takes the note away.
  app().form9().xb5Click();
  EXPECT_EQ(app().form9().caption, "Avoimet kohteet");
}

// A fetch that works and finds nothing shows the empty result over both routes: no row or
// total of an earlier fetch stays to read as current, and the caption has no failure note.
TEST_F(FetchFailure, AFetchThatFindsNothingIsNoFailure) {
  for (const char* route : {"api", "website"}) {
    SCOPED_TRACE(route);
    SetUp();
    Deployment d = app().deployment();
    d.open_route = route;
    t = std::make_unique<TestApp>(d);
    t->clock.tick = 1000;
    t->clock.local = SystemClock().now();
    app().form1().userid.text = "demo";
    app().form1().password.text = "demo";
    app().form1().kirjaudu();
    app().xmlhttp->longest_wait_ms = 200;
    TForm9& f9 = app().form9();
    f9.xb5Click();
    ASSERT_TRUE(onkolistassakohteita(f9.sg9));
    const std::string empty_totals = "0kpl yht. 0\x80";
    ASSERT_NE(f9.Label2.caption, empty_totals);
    tuvora_sandbox::Fault broken;
    broken.path_prefix = std::string(route == std::string("api") ? tuvora_sandbox::api_path
                                                                 : tuvora_sandbox::www_path) +
                         (route == std::string("api") ? "users/" : "omasivu/myynnit/");
    broken.status = 503;
    sandbox().add_fault(broken);
    f9.xb5Click();
    ASSERT_EQ(f9.caption, "Avoimet kohteet" + std::string(fetch_failure_note));
    sandbox().clear_faults();

    sandbox().with_store([](tuvora_sandbox::Store& s) { s.items.clear(); });
    t->dialogs.shown.clear();
    f9.xb5Click();
    EXPECT_EQ(t->dialogs.last(), "Kohteita ei l\xf6ytynyt");
    EXPECT_FALSE(onkolistassakohteita(f9.sg9));
    EXPECT_EQ(f9.sg9.row_count(), 2);
    EXPECT_EQ(f9.Label2.caption, empty_totals);
    EXPECT_EQ(f9.caption, "Avoimet kohteet");
  }
}

// A marketplace that does not answer the token's renewal is waited for once: the fetch ends
// with the failure's message instead of renewing again for its pages.
TEST_F(FetchFailure, AStalledRenewalIsWaitedForOnce) {
  TForm9& f9 = app().form9();
  f9.xb5Click();
  const Rows before = rows_of(f9.sg9);
  ASSERT_FALSE(before.empty());
  t->clock.tick += api_token_lifetime_ms + 1;  // the token is renewed before the next fetch
  tuvora_sandbox::Fault stalled;
  stalled.path_prefix = std::string(tuvora_sandbox::api_path) + "authentication/";
  stalled.delay_ms = 700;
  sandbox().add_fault(stalled);
  sandbox().clear_requests();
  t->dialogs.shown.clear();
  f9.xb5Click();
  sandbox().settle();
  EXPECT_EQ(requests_to(std::string(tuvora_sandbox::api_path) + "authentication/").size(), 1u);
  ASSERT_FALSE(t->dialogs.shown.empty());
  EXPECT_EQ(t->dialogs.shown.back(),
            fetch_failure_text({HttpFailure::Kind::TimedOut, 0}, "kohteita") +
                "\r\n\r\nListan rivit ovat aiemmasta hausta.\r\n\r\nN\xe4yt\xe4 virhelogi?");
  EXPECT_EQ(rows_of(f9.sg9), before);
  EXPECT_EQ(f9.caption, "Avoimet kohteet" + std::string(fetch_failure_note));
  sandbox().clear_faults();
}

// The open listings read from the website's own pages fail the same way.
TEST_F(FetchFailure, TheWebsiteRouteOfOpenListingsShowsItsFailureToo) {
  for (const auto& [delay_ms, status, kind] :
       {std::tuple{700, 0, HttpFailure::Kind::TimedOut}, {0, 503, HttpFailure::Kind::Refused}}) {
    SCOPED_TRACE(status ? "refused" : "late");
    Deployment d = app().deployment();
    d.open_route = "website";
    t = std::make_unique<TestApp>(d);
    t->clock.tick = 1000;
    t->clock.local = SystemClock().now();
    app().form1().userid.text = "demo";
    app().form1().password.text = "demo";
    app().form1().kirjaudu();
    app().xmlhttp->longest_wait_ms = 200;
    TForm9& f9 = app().form9();
    sandbox().clear_faults();
    f9.xb5Click();
    const Rows before = rows_of(f9.sg9);
    ASSERT_FALSE(before.empty());
    tuvora_sandbox::Fault broken;
    broken.path_prefix = std::string(tuvora_sandbox::www_path) + "omasivu/myynnit/";
    broken.delay_ms = delay_ms;
    broken.status = status;
    sandbox().add_fault(broken);
    t->dialogs.shown.clear();
    f9.xb5Click();
    sandbox().settle();
    ASSERT_FALSE(t->dialogs.shown.empty());
    EXPECT_EQ(t->dialogs.shown.back(),
              fetch_failure_text({kind, status}, "kohteita") +
                  "\r\n\r\nListan rivit ovat aiemmasta hausta.\r\n\r\nN\xe4yt\xe4 virhelogi?");
    EXPECT_EQ(rows_of(f9.sg9), before);
    EXPECT_EQ(f9.caption, "Avoimet kohteet" + std::string(fetch_failure_note));
  }
  sandbox().clear_faults();
}
