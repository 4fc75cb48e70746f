#pragma once
// Integration tests: the real transport against the sandbox marketplace, started once per
// test program on a free loopback port and reset with the demo data before each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/services.h"
#include "server.h"
#include "test_app.h"

inline tuvora_sandbox::Server& sandbox() {
  static tuvora_sandbox::Server server;
  static const int port = server.start(0);
  (void)port;
  return server;
}

class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(sandbox().port(), 0);
    sandbox().reset();
    sandbox().seed("demo");
    Deployment d;
    d.api_base = sandbox().api_base();
    d.www_base = sandbox().www_base();
    d.maker_base = sandbox().maker_base();
    d.open_route = "api";
    t = std::make_unique<TestApp>(d);
    t->clock.tick = 1000;  // 0 would read as "no token time"
    t->clock.local = SystemClock().now();
  }
  // A request still sleeping in a delay fault would run its handler on into the next
  // test, or into the program's exit after the statics it uses are gone.
  void TearDown() override { sandbox().settle(); }

  App& app() { return *t->app; }
  std::string api() { return sandbox().api_base(); }
  std::string www() { return sandbox().www_base(); }
  std::string last_log() {
    const auto& lines = app().errorlog.lines;
    return lines.empty() ? std::string() : lines.back().substr(lines.back().find(' ', 6) + 1);
  }
  std::vector<tuvora_sandbox::LoggedRequest> requests_to(const std::string& path) {
    std::vector<tuvora_sandbox::LoggedRequest> out;
    for (const auto& r : sandbox().requests())
      if (r.path == path) out.push_back(r);
    return out;
  }

  std::unique_ptr<TestApp> t;
};
