/*
 * Tests the sign-in and sign-out against the sandbox. It covers the API sign-in started from the
 * main form and the controls it enables, the account kinds, and failures that log and offer the
 * error log. It also covers token reuse, the marketplace clock and the website sign-in. Each test
 * starts from a reset sandbox with the demo data. Faults added by path prefix make chosen requests
 * fail, be cut short or wait, and the sandbox's request log shows what actually went out.
 */
#include "net/signin.h"

#include "app/tform7.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "net/http.h"
#include "queue/tform1.h"
#include "sandbox_fixture.h"
#include "util/datetime.h"

namespace {
using tuvora_sandbox::Fault;

class SignIn : public SandboxTest {
 protected:
  // The daily version check at sign-in has tests of its own; here it stays out of the way.
  void SetUp() override {
    SandboxTest::SetUp();
    f7().updates.checked = false;
  }
  TForm1& f1() { return app().form1(); }
  TForm7& f7() { return app().form7(); }
  void credentials(const std::string& user, const std::string& password) {
    f1().userid.text = user;
    f1().password.text = password;
  }
  // Adds a fault for a path prefix with the given status. Status 0 with truncate, as used below,
  // leaves a request without any answer.
  void fault(const std::string& path, int status, bool truncate = false) {
    Fault f;
    f.path_prefix = path;
    f.status = status;
    f.truncate = truncate;
    sandbox().add_fault(f);
  }
  tuvora_sandbox::Id add_user(const std::string& name, const std::string& kind, bool authenticated,
                              bool plus, bool powerseller) {
    // Every user gets the password "pw" and an address under example.invalid. The id the store
    // assigns comes back through with_store.
    return sandbox().with_store([&](tuvora_sandbox::Store& s) {
      tuvora_sandbox::User u;
      u.username = name;
      u.password = "pw";
      u.email = name + "@example.invalid";
      u.account_type = kind;
      u.authenticated = authenticated;
      u.tuvoraplus = plus;
      u.powerseller = powerseller;
      return s.add_user(u).id;
    });
  }
  // The failure text is built once per test with an empty argument and compared with the last
  // dialog in the failure tests.
  const std::string failure_text = login_failure_text("");
};

TEST_F(SignIn, SuccessOpensTheWorkButtons) {
  credentials("demo", "demo");
  std::string panel_while_waiting;
  // The hook runs while the sign-in waits for answers, so it records the panel's caption as seen
  // mid-sign-in. Afterwards the panel must be hidden.
  t->pump.hook = [&] {
    if (panel_while_waiting.empty() && f1().kirjautuminen.visible)
      panel_while_waiting = f1().kirjautuminen.caption;
  };
  f1().kirjaudu();
  EXPECT_EQ(panel_while_waiting, "Kirjaudutaan..");
  EXPECT_FALSE(f1().kirjautuminen.visible);
  EXPECT_TRUE(f1().Log_out.visible);
  EXPECT_FALSE(f1().Log_in.visible);
  EXPECT_FALSE(f1().savepw.visible);
  EXPECT_FALSE(f1().userid.enabled);
  EXPECT_FALSE(f1().password.enabled);
  EXPECT_FALSE(f7().usertype.enabled);
  for (Button* b : {&f1().ilmoitakohteet, &f1().Avoimetkohteet, &f1().Myydytkohteet,
                    &f1().palautteet, &f1().uusiminen})
    EXPECT_TRUE(b->enabled) << b->caption;
  EXPECT_EQ(f7().usertype.item_index, 0);
  EXPECT_TRUE(f7().Tunnistautunut.checked);
  EXPECT_FALSE(f7().tuvoraplus.checked);
  EXPECT_FALSE(f1().vku.enabled);  // no Tuvoraplus: no automatic relisting
  EXPECT_FALSE(app().form5().vku.enabled);
  // 1000001 is demo's id in the demo data, and the token is 32 characters long.
  EXPECT_EQ(app().api_userid, "1000001");
  EXPECT_EQ(app().api_token.size(), 32u);
  EXPECT_TRUE(t->dialogs.shown.empty());
  // The sign-in form went out UTF-8 and percent-encoded.
  EXPECT_EQ(requests_to(std::string(tuvora_sandbox::api_path) + "authentication/")[0].body,
            "username=demo&password=demo");
}

TEST_F(SignIn, AccountKinds) {
  // The kind sets usertype: private 0, company 1, shop 2. The tuvoraplus box follows plus, or a
  // powerseller with identity, and is checked in the shop case although its plus is false.
  struct Case {
    std::string kind;
    bool authenticated, plus, powerseller;
    int usertype;
    bool tuvoraplus;
  } cases[] = {
      {"private", false, true, false, 0, true},
      {"company", true, false, true, 1, true},  // powerseller with identity counts as plus
      {"company", false, false, true, 1, false},
      {"shop", false, false, false, 2, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case signs in as a new user, myyja1 to myyja4. Clearing the token makes apilogin sign
    // in anew instead of reusing the last case's token. item_index -1 shows that this sign-in set
    // the index.
    const std::string name = "myyja" + std::to_string(++n);
    add_user(name, c.kind, c.authenticated, c.plus, c.powerseller);
    app().api_token.clear();
    f7().usertype.item_index = -1;
    credentials(name, "pw");
    ASSERT_TRUE(f1().apilogin()) << name;
    EXPECT_EQ(f7().usertype.item_index, c.usertype) << name;
    EXPECT_EQ(f7().Tunnistautunut.checked, c.authenticated) << name;
    EXPECT_EQ(f7().tuvoraplus.checked, c.tuvoraplus) << name;
  }
}

TEST_F(SignIn, EmptyUserOrPasswordAsksForThem) {
  credentials("demo", "");
  f1().kirjaudu();
  // The check comes before any request: one dialog and nothing in the sandbox's request log.
  EXPECT_EQ(t->dialogs.shown,
            std::vector<std::string>{"Anna k\xe4ytt\xe4j\xe4tunnus ja salasana!"});
  EXPECT_TRUE(sandbox().requests().empty());
}

TEST_F(SignIn, RefusedLogsTheApiErrorAndOffersTheLog) {
  credentials("demo", "wrong");
  // Yes answers the question whether to show the error log, so the shell opens the log file.
  t->dialogs.answers.push_back(DialogResult::Yes);
  f1().kirjaudu();
  ASSERT_FALSE(app().errorlog.empty());
  // substr(15) skips the first 15 characters of the log line. The rest is the API error's code and
  // message, then the platform text and the transport name.
  EXPECT_EQ(
      app().errorlog.lines[0].substr(15),
      "API kirjautuminen ep\xe4onnistui: errors:code:invalid_credentials,message:K\xe4ytt\xe4j\xe4"
      "tunnus tai salasana on v\xe4\xe4r\xe4 " +
          platform_version_text() + ", MSXML2.XMLHTTP.6.0");
  EXPECT_EQ(t->dialogs.last(), failure_text + "\r\n\r\nN\xe4yt\xe4 virhelogi?");
  EXPECT_EQ(t->shell.opened, std::vector<std::string>{app().errorlog_file});
  // Signed out again
  EXPECT_TRUE(f1().Log_in.visible);
  EXPECT_FALSE(f1().ilmoitakohteet.enabled);
  EXPECT_TRUE(app().api_token.empty());
}

TEST_F(SignIn, NoAnswerLogsThatThePageCouldNotBeOpened) {
  fault(std::string(tuvora_sandbox::api_path) + "authentication/", 0, true);
  credentials("demo", "demo");
  // No declines the log, so nothing is opened.
  t->dialogs.answers.push_back(DialogResult::No);
  f1().kirjaudu();
  EXPECT_EQ(last_log(), "API kirjautuminen ep\xe4onnistui, koska sivua ei voitu avata. " +
                            platform_version_text() + ", MSXML2.XMLHTTP.6.0");
  EXPECT_EQ(t->dialogs.last(), failure_text + "\r\n\r\nN\xe4yt\xe4 virhelogi?");
  EXPECT_TRUE(t->shell.opened.empty());
}

TEST_F(SignIn, UserDocumentWithoutEmailFails) {
  fault(std::string(tuvora_sandbox::api_path) + "users/", 500);
  credentials("demo", "demo");
  t->dialogs.answers.push_back(DialogResult::No);
  f1().kirjaudu();
  // The status of the failed user request is kept in statuskoodi.
  EXPECT_EQ(app().statuskoodi, "500");
  EXPECT_EQ(t->dialogs.last(), failure_text + "\r\n\r\nN\xe4yt\xe4 virhelogi?");
  EXPECT_FALSE(f1().Log_out.visible);
}

TEST_F(SignIn, StopDuringSignInGivesTheMessageWithoutLog) {
  Fault slow;
  // Every request is delayed by 2000 ms. The hook sets the stop flag on the third pump run, while
  // the sign-in is still waiting.
  slow.path_prefix = "/";
  slow.delay_ms = 2000;
  sandbox().add_fault(slow);
  credentials("demo", "demo");
  t->pump.hook = [this] {
    if (t->pump.runs == 3) app().stop_flag = true;
  };
  f1().kirjaudu();
  // The failed sign-in's sign-out clears the flag again; nothing went to the log.
  EXPECT_TRUE(app().errorlog.lines.empty() ||
              app().errorlog.lines[0].find("API kirjautuminen") == std::string::npos);
  // rfind at position 0 checks that the first dialog starts with the message.
  EXPECT_EQ(t->dialogs.shown.front().rfind("Kirjautuminen ep\xe4onnistui!", 0), 0u);
  EXPECT_TRUE(f1().Log_in.visible);
}

TEST_F(SignIn, TokenReusedFor30Minutes) {
  credentials("demo", "demo");
  const std::string auth = std::string(tuvora_sandbox::api_path) + "authentication/";
  ASSERT_TRUE(f1().check_api_token());
  // 1 799 999 ms is one ms short of 30 minutes, so the token is reused. One ms more reaches 30
  // minutes and a new sign-in goes out.
  t->clock.advance_ms(1799999);
  ASSERT_TRUE(f1().check_api_token());
  EXPECT_EQ(requests_to(auth).size(), 1u);
  t->clock.advance_ms(1);
  ASSERT_TRUE(f1().check_api_token());
  EXPECT_EQ(requests_to(auth).size(), 2u);
}

TEST_F(SignIn, MarketplaceClockAndDateDifference) {
  credentials("demo", "demo");
  struct Case {
    long long days;
    std::string log;
  } cases[] = {
      {0, ""},
      {1, ""},
      {2,
       "API: J\xe4rjestelm\xe4n p\xe4iv\xe4m\xe4\xe4r\xe4 poikkeaa Tuvorasta saadusta 2 "
       "p\xe4iv\xe4\xe4!"},
  };
  for (const Case& c : cases) {
    // A few hours more, so that no time zone of the test machine moves the whole days.
    sandbox().with_store([&](tuvora_sandbox::Store& s) {
      // For 2 days the offset is 2 × 86400 + 10800 = 183600 s. Differences of 0 and 1 day log
      // nothing; 2 days log the message.
      s.clock_offset = c.days * 86400 + 3 * 3600;
      return 0;
    });
    app().errorlog.lines.clear();
    // The offset, the log and the token are cleared so that each case signs in anew and records
    // the offset again.
    app().api_time.marketplace_utc_offset.clear();
    app().api_token.clear();
    ASSERT_TRUE(f1().apilogin());
    EXPECT_EQ(last_log(), c.log) << c.days;
    EXPECT_EQ(app().api_time.marketplace_utc_offset, "+0200");
    // The program clock follows the marketplace, differing from local time by the whole days of
    // the offset.
    EXPECT_EQ(days_between(app().program_clock.GetDT(), t->clock.local), c.days);
    EXPECT_EQ(f1().clock_note, " (Tuvoran aikaa)");
  }
}

TEST_F(SignIn, WithoutMarketplaceTimeTheClockStays) {
  credentials("demo", "demo");
  // With tuvoraaika unchecked, a five-day offset leaves the program clock and the log alone, but
  // the marketplace's UTC offset is still recorded.
  f7().tuvoraaika.checked = false;
  sandbox().with_store([](tuvora_sandbox::Store& s) {
    s.clock_offset = 5 * 86400;
    return 0;
  });
  app().api_time.marketplace_utc_offset.clear();
  const DateTime before = app().program_clock.GetDT();
  ASSERT_TRUE(f1().apilogin());
  EXPECT_EQ(app().program_clock.GetDT(), before);
  EXPECT_TRUE(app().errorlog.empty());
  EXPECT_EQ(app().api_time.marketplace_utc_offset, "+0200");
}

TEST_F(SignIn, SignOut) {
  credentials("demo", "demo");
  f1().kirjaudu();
  // The website sign-in through form9 gives the sign-out below a website session to end.
  ASSERT_TRUE(app().form9().kirjaudu());
  // The website does not end the session: the button's sign-out is refused.
  Fault refuse;
  refuse.path_prefix = std::string(tuvora_sandbox::www_path) + "kirjaudu-ulos";
  refuse.status = 500;
  // The refusal applies to two website sign-out requests only.
  refuse.times = 2;
  sandbox().add_fault(refuse);
  // A button sign-out whose website sign-out is refused shows one message and keeps the sign-in,
  // token included.
  f1().kirjauduulos(&f1().Log_out);
  EXPECT_EQ(t->dialogs.shown, std::vector<std::string>{"Ulos kirjautuminen ep\xe4onnistui!"});
  EXPECT_TRUE(f1().Log_out.visible);
  EXPECT_FALSE(app().api_token.empty());
  // The sign-out after a failed sign-in resets without a message, and forgets the
  // website's session although the website did not end it: no cookie of the old account
  // goes out with the next request.
  f1().kirjauduulos(nullptr);
  EXPECT_EQ(t->dialogs.shown.size(), 1u);
  EXPECT_TRUE(f1().Log_in.visible);
  EXPECT_TRUE(app().api_token.empty());
  // The log is cleared so that requests_to finds only the page read below.
  sandbox().clear_requests();
  EXPECT_EQ(xmlhttpget(app(), www() + "omasivu", {}, {}, 10000).find("kirjaudu-ulos"),
            std::string::npos);
  const auto own_page = requests_to(std::string(tuvora_sandbox::www_path) + "omasivu");
  ASSERT_FALSE(own_page.empty());
  // An empty Cookie header means no cookie of the old account went out.
  EXPECT_EQ(own_page[0].header("Cookie"), "");

  f1().kirjaudu();
  f1().kirjauduulos(&f1().Log_out);
  // No new message: this sign-out went through, and every sign-in control is back.
  EXPECT_EQ(t->dialogs.shown.size(), 1u);
  EXPECT_FALSE(f1().Log_out.visible);
  EXPECT_TRUE(f1().Log_in.visible);
  EXPECT_TRUE(f1().savepw.visible);
  EXPECT_TRUE(f1().userid.enabled);
  EXPECT_TRUE(f1().password.enabled);
  EXPECT_TRUE(f7().usertype.enabled);
  EXPECT_FALSE(f1().Myydytkohteet.enabled);
  EXPECT_TRUE(app().api_token.empty());
  EXPECT_TRUE(app().api_userid.empty());
  EXPECT_EQ(app().api_token_time, 0u);
  // After a full sign-out, the website's front page shows no sign-out link.
  EXPECT_EQ(xmlhttpget(app(), www(), {}, {}, 10000).find("kirjaudu-ulos"), std::string::npos);
}

TEST_F(SignIn, WebsiteSignIn) {
  credentials("demo", "demo");
  ASSERT_TRUE(app().form9().kirjaudu());
  const auto posts = requests_to(std::string(tuvora_sandbox::www_path) + "kirjaudu");
  // The website sign-in takes two requests to the sign-in page: a GET that avoids caches, then the
  // POST of the form.
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].header("Pragma"), "no-cache");
  EXPECT_EQ(posts[0].query.rfind("nocache=", 0), 0u);
  EXPECT_EQ(posts[1].method, "POST");
  EXPECT_EQ(posts[1].header("Referer"), www() + "kirjaudu");
  const std::string& body = posts[1].body;
  // The form starts with handle=login and a token, then carries the credentials and a returnTo
  // holding the percent-encoded website base on loopback.
  EXPECT_EQ(body.rfind("handle=login&token=", 0), 0u) << body;
  EXPECT_NE(body.find("&userid=demo&password=demo&returnTo=http%3A%2F%2F127.0.0.1%3A"),
            std::string::npos)
      << body;
  EXPECT_TRUE(body.ends_with("%2Ftuvora%2Fwww%2Ffi%2F")) << body;

  // Already signed in: one look at the sign-in page is enough.
  sandbox().clear_requests();
  EXPECT_TRUE(app().form9().kirjaudu());
  // With the session still open, a second call reads the sign-in page once and posts nothing.
  EXPECT_EQ(sandbox().requests().size(), 1u);
}

TEST_F(SignIn, WebsiteSignInFailures) {
  credentials("demo", "wrong");
  // A wrong password on the website returns false and logs nothing.
  EXPECT_FALSE(app().form9().kirjaudu());
  EXPECT_TRUE(app().errorlog.empty());

  Fault no_page;
  no_page.path_prefix = std::string(tuvora_sandbox::www_path) + "kirjaudu";
  // Only the GET of the sign-in page fails, so the sign-in stops before posting and logs the token
  // message.
  no_page.method = "GET";
  no_page.status = 503;
  sandbox().add_fault(no_page);
  credentials("demo", "demo");
  EXPECT_FALSE(app().form9().kirjaudu());
  EXPECT_EQ(last_log(), "Virheellinen token!");
}

}  // namespace
