// The transport's routines run without an App and without windows: a session of a few
// lines (a tool's, or this test's) signs in, fetches and keeps its own error log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manual_clock.h"
#include "net/http.h"
#include "net/session.h"
#include "net/signin.h"
#include "net/transport.h"
#include "sandbox_fixture.h"

namespace {
struct NoPump : Pump {
  void run() override {}
};

struct BareSession : NetSession {
  NoPump no_pump;
  ManualClock manual_clock;
  StdRandom generator;
  ServiceAddresses addresses;
  std::vector<std::string> log;
  Pump& pump() override { return no_pump; }
  Clock& clock() override { return manual_clock; }
  Random& random() override { return generator; }
  const ServiceAddresses& deployment() const override { return addresses; }
  void virhelogi(const std::string& message) override { log.push_back(message); }
};

using BareNet = SandboxTest;

TEST_F(BareNet, SignsInFetchesAndLogsWithoutAnApp) {
  BareSession s;
  s.addresses.api_base = sandbox().api_base();
  s.addresses.www_base = sandbox().www_base();
  s.manual_clock.tick = 1000;
  ASSERT_TRUE(create_xmlhttp(s, false, "Vorkalo-test"));

  ASSERT_TRUE(check_api_token(s, "demo", "demo")) << (s.log.empty() ? "" : s.log.back());
  EXPECT_EQ(s.api_token.size(), 32u);
  EXPECT_EQ(s.api_token_time, 1000u);
  const std::string answer =
      xmlhttpget(s, s.addresses.api_base + "users/" + s.api_userid, {"X-TuvoraApiToken"},
                 {s.api_token}, 10000);
  EXPECT_NE(answer.find("demo"), std::string::npos) << answer;

  // A wrong password is this session's own log line, and no token.
  BareSession other;
  other.addresses = s.addresses;
  other.manual_clock.tick = 1000;
  ASSERT_TRUE(create_xmlhttp(other, false, "Vorkalo-test"));
  EXPECT_FALSE(check_api_token(other, "demo", "wrong"));
  EXPECT_TRUE(other.api_token.empty());
  ASSERT_FALSE(other.log.empty());
  EXPECT_NE(other.log.back().find("API kirjautuminen"), std::string::npos) << other.log.back();
}
}  // namespace
