// The transport over https against the sandbox serving TLS with a certificate of its own:
// the certificate is checked against the authority the deployment names, and the rules
// for redirects hold on the wire (no step down to http, the token stays with its host).
#include "tls.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "net/download.h"
#include "net/transport.h"
#include "server.h"
#include "temp_dir.h"
#include "test_app.h"

namespace {
using tuvora_sandbox::Server;

struct Https : ::testing::Test {
  static inline tuvora_sandbox::TlsIdentity identity = tuvora_sandbox::make_tls_identity();
  TempDir dir;
  std::string ca_file = dir.folder() + "ca.pem";
  Server secure{identity};
  HttpTransport transport{"MSXML2.XMLHTTP.6.0", "Vorkalo-testi"};
  CountingPump pump;
  bool stop = false;

  void SetUp() override {
    ASSERT_TRUE(identity.ok());
    std::ofstream(ca_file, std::ios::binary) << identity.ca_pem;
    ASSERT_NE(secure.start(0), 0);
    secure.seed("demo");
  }
  void TearDown() override { secure.settle(); }

  HttpAnswer get(const std::string& url) {
    HttpRequest r;
    r.url = url;
    r.names = {"X-TuvoraApiToken"};
    r.values = {"TOKEN-123"};
    r.timeout_ms = 10000;
    return transport.send(r, pump, stop);
  }
  Deployment with_ca_file() const {
    Deployment d;
    d.ca_file = ca_file;
    return d;
  }
  std::string localhost() const { return "https://localhost:" + std::to_string(secure.port()); }
};

TEST_F(Https, CertificateIsCheckedAgainstTheNamedAuthority) {
  EXPECT_EQ(secure.origin().rfind("https://127.0.0.1:", 0), 0u);
  // Not trusted by the system: verification refuses it.
  HttpAnswer untrusted = get(secure.www_base());
  EXPECT_EQ(untrusted.end, HttpAnswer::End::Failed);
  EXPECT_TRUE(secure.requests().empty());

  transport.set_ca_file(ca_file);
  for (const std::string& base : {secure.origin(), localhost()}) {
    HttpAnswer page = get(base + tuvora_sandbox::www_path);
    EXPECT_EQ(page.end, HttpAnswer::End::Complete) << base << page.error;
    EXPECT_EQ(page.status, 200) << base;
  }
  // Another authority's certificate for the same names is refused.
  Server other{tuvora_sandbox::make_tls_identity()};
  ASSERT_NE(other.start(0), 0);
  EXPECT_EQ(get(other.www_base()).end, HttpAnswer::End::Failed);
  EXPECT_TRUE(other.requests().empty());
}

// Signing out redirects to the sandbox's own address (127.0.0.1): reached as localhost,
// that is another host, which gets neither the token nor localhost's cookie.
TEST_F(Https, TokenAndCookiesStayWithTheirHost) {
  transport.set_ca_file(ca_file);
  for (const std::string& base : {localhost(), secure.origin()}) {
    secure.clear_requests();
    HttpAnswer a = get(base + tuvora_sandbox::www_path + "kirjaudu-ulos");
    EXPECT_EQ(a.status, 200) << base << a.error;
    const auto log = secure.requests();
    ASSERT_EQ(log.size(), 2u) << base;
    EXPECT_EQ(log[0].header("X-TuvoraApiToken"), "TOKEN-123");
    EXPECT_EQ(log[1].path, tuvora_sandbox::www_path);
    const bool same_host = base == secure.origin();
    EXPECT_EQ(log[1].header("X-TuvoraApiToken"), same_host ? "TOKEN-123" : "") << base;
    if (!same_host) {
      EXPECT_FALSE(log[1].has_header("Cookie"));
    }
  }
}

// An https host that sends the client to an http address: the transport does not follow.
TEST_F(Https, NeverStepsDownToHttp) {
  transport.set_ca_file(ca_file);
  Server plain;
  ASSERT_NE(plain.start(0), 0);
  const std::string cert = dir.folder() + "cert.pem", key = dir.folder() + "key.pem";
  std::ofstream(cert, std::ios::binary) << identity.cert_pem;
  std::ofstream(key, std::ios::binary) << identity.key_pem;
  httplib::SSLServer host(cert.c_str(), key.c_str());
  ASSERT_TRUE(host.is_valid());
  host.Get("/alas", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(plain.www_base());
  });
  const int port = host.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { host.listen_after_bind(); });
  while (!host.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const std::string down = "https://127.0.0.1:" + std::to_string(port) + "/alas";
  HttpAnswer a = get(down);
  // A picture download takes the same rule.
  TestApp t(with_ca_file());
  std::string error;
  const std::string file = dir.folder() + "kuva.jpg";
  const bool downloaded = download_to_file(*t.app, down, file, DownloadOptions(), error);
  host.stop();
  serving.join();
  EXPECT_EQ(a.end, HttpAnswer::End::Failed);
  EXPECT_TRUE(a.body.empty());
  EXPECT_FALSE(downloaded);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(plain.requests().empty());
}

// Downloads one after another from a host go on one connection, each a round trip instead
// of a TCP and a TLS handshake.
TEST_F(Https, DownloadsShareTheirConnection) {
  TestApp t(with_ca_file());
  for (int k = 0; k < 3; ++k) {
    std::string error;
    EXPECT_TRUE(download_to_file(*t.app, secure.www_base(), dir.folder() + "sivu.html",
                                 DownloadOptions(), error))
        << error;
  }
  const auto log = secure.requests();
  ASSERT_EQ(log.size(), 3u);
  for (const auto& r : log) EXPECT_EQ(r.remote_port, log[0].remote_port);
}

}  // namespace

// A host name with two addresses whose first drops every connection attempt (a listener
// whose queue is full): the request falls over to the second within its time.
TEST_F(Https, AHostWhoseFirstAddressIsSilentIsReachedAtItsSecond) {
  const int port = secure.port();
  const int hole = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(hole, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.2", &at.sin_addr);
  ASSERT_EQ(::bind(hole, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(hole, 0), 0);
  std::vector<int> fillers;
  for (int k = 0; k < 3; ++k) {
    const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(c, reinterpret_cast<sockaddr*>(&at), sizeof at);
    fillers.push_back(c);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  transport.set_ca_file(ca_file);
  transport.resolve = {"localhost:" + std::to_string(port) + ":127.0.0.2,127.0.0.1"};
  transport.longest_wait_ms = 4000;
  const auto began = std::chrono::steady_clock::now();
  const HttpAnswer page = get(localhost() + tuvora_sandbox::www_path);
  EXPECT_EQ(page.end, HttpAnswer::End::Complete) << page.error;
  EXPECT_EQ(page.status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(3900));
  for (int c : fillers) ::close(c);
  ::close(hole);
}
