#pragma once
// Integration tests: the real transport against the sandbox marketplace, started once per
// test program on a free loopback port and reset with the demo data before each test.
// With VORKALO_TEST_TLS=1 in the environment the sandbox serves https with a certificate
// of its own and the program trusts its authority, as a deployment with VORKALO_CA_FILE.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/services.h"
#include "server.h"
#include "test_app.h"
#include "tls.h"
#include "util/text.h"

inline bool sandbox_tls() {
  const char* v = std::getenv("VORKALO_TEST_TLS");
  return v && *v && std::strcmp(v, "0") != 0;
}

// The file of the authority that signed the TLS sandbox's certificate; removed at exit.
struct SandboxCaFile {
  std::string path;
  ~SandboxCaFile() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove(path, ec);
  }
};

inline SandboxCaFile& sandbox_ca_file() {
  static SandboxCaFile file;
  return file;
}

// The sandbox is on loopback: a proxy named in the environment must not get its requests.
inline void bypass_proxies_for_loopback() {
  for (const char* name : {"NO_PROXY", "no_proxy"}) {
    const char* v = std::getenv(name);
    std::string list = v ? v : "";
    if (list.find("127.0.0.1") != std::string::npos) continue;
    list = "127.0.0.1,localhost" + (list.empty() ? std::string() : "," + list);
    ::setenv(name, list.c_str(), 1);
  }
}

inline tuvora_sandbox::Server& sandbox() {
  static std::unique_ptr<tuvora_sandbox::Server> server = [] {
    bypass_proxies_for_loopback();
    if (!sandbox_tls()) return std::make_unique<tuvora_sandbox::Server>();
    const tuvora_sandbox::TlsIdentity identity = tuvora_sandbox::make_tls_identity();
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vorkalo-test-ca-" + std::to_string(::getpid()) + ".pem"))
                                 .string();
    std::ofstream(path, std::ios::binary) << identity.ca_pem;
    sandbox_ca_file().path = path;
    return std::make_unique<tuvora_sandbox::Server>(identity);
  }();
  static const int port = server->start(0);
  (void)port;
  return *server;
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
    d.ca_file = path_from_os(sandbox_ca_file().path);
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
