/*
 * Integration tests that drive the program's HTTP helpers xmlhttpget, http_send and UploadHttpPost
 * against the sandbox server of SandboxTest and check the returned text, app().statuskoodi, the
 * error log and the requests the server recorded. Faults added through sandbox().add_fault make
 * the server delay, truncate, re-encode, refuse or drop answers for matching methods and paths. A
 * test can act while a request waits through the pump hook, whose run count also shows how often
 * the wait polled. In sandbox().requests(), remote_port tells the tests which requests shared one
 * kept-alive connection.
 */
#include "net/transport.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "https_too.h"
#include "net/http.h"
#include "queue/tform1.h"
#include "sandbox_fixture.h"

namespace {
using tuvora_sandbox::Fault;
using Clock = std::chrono::steady_clock;

// Whole milliseconds since the given point, truncated by duration_cast; a steady clock keeps the
// timing checks below unaffected by changes to the system clock.
long elapsed_ms(Clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Empty subclass of SandboxTest that gives the tests below their suite name.
class Transport : public SandboxTest {};

VORKALO_HTTPS_TOO(Transport);

// The same bytes must appear in the page served normally and in the page served with the non_utf8
// fault, so marketplace answers end as the same text whichever encoding the server used.
TEST_F(Transport, MarketplaceAnswerDecodedFromUtf8AndLatin1Repaired) {
  // The home page says "Kirjaudu sisään" in UTF-8.
  const std::string page = xmlhttpget(app(), www(), {"Content-Type"}, {"text/xml"}, 10000);
  EXPECT_NE(page.find("sis\xe4\xe4n"), std::string::npos) << page;
  Fault f;
  f.path_prefix = tuvora_sandbox::www_path;
  f.non_utf8 = true;
  sandbox().add_fault(f);
  const std::string latin1 = xmlhttpget(app(), www(), {}, {}, 10000);
  EXPECT_NE(latin1.find("sis\xe4\xe4n"), std::string::npos) << latin1 << last_log();
}

// The maker host's file, with its CR LF and high bytes, must come back byte for byte, so the
// conversion above applies only to marketplace answers.
TEST_F(Transport, OtherHostsGetTheBytesUnchanged) {
  const std::string bytes = "versio=3.73\r\n\xc3\xa4\xff";
  sandbox().put_file("/maker/versio.txt", bytes);
  EXPECT_EQ(xmlhttpget(app(), sandbox().maker_base() + "versio.txt", {}, {}, 6000), bytes);
}

// A non-200 status returns an empty string, keeps the status text in statuskoodi and logs the URL
// with it.
TEST_F(Transport, StatusOtherThan200IsLoggedAndKept) {
  const std::string url = api() + "items/99999999";
  EXPECT_EQ(xmlhttpget(app(), url, {"Content-Type"}, {"text/xml"}, 10000), "");
  EXPECT_EQ(app().statuskoodi, "404");
  EXPECT_EQ(last_log(), url + " statuskoodi: 404");

  // An empty body with status 200 also counts as a failure; for the maker host the log uses a
  // fixed prefix instead of the URL.
  sandbox().put_file("/maker/tyhja.txt", "");
  EXPECT_EQ(xmlhttpget(app(), sandbox().maker_base() + "tyhja.txt", {}, {}, 6000), "");
  EXPECT_EQ(app().statuskoodi, "200");  // an empty 200 answer fails too
  EXPECT_EQ(last_log(), "Uuden version tarkastus, statuskoodi: 200");
}

TEST_F(Transport, NoConnectionReportsTheWindowsStatus) {
  // Nothing listens on port 1 of the loopback address, so the connection fails and statuskoodi
  // holds the platform's error code as text.
  EXPECT_EQ(xmlhttpget(app(), "http://127.0.0.1:1/tuvora/", {}, {}, 5000), "");
  EXPECT_EQ(app().statuskoodi, "12029");
}

// Unlike xmlhttpget, http_send hands back the error document of a refused login and writes nothing
// to errorlog.
TEST_F(Transport, HttpSendReturnsErrorDocumentOfAnyStatus) {
  const std::string answer =
      http_send(app(), "POST", api() + "authentication/", {"Content-Type"},
                {"application/x-www-form-urlencoded"}, 20000, "username=demo&password=x");
  EXPECT_EQ(answer,
            "{\"errors\":[{\"code\":\"invalid_credentials\",\"message\":"
            "\"K\xe4ytt\xe4j\xe4tunnus tai salasana on v\xe4\xe4r\xe4\"}]}");
  EXPECT_TRUE(app().errorlog.empty());
}

// Every path waits 3000 ms, but the timeout is 200 ms, so each call must return empty within 2000
// ms, well before the server would answer. The log line depends on the host: the www URL plus a
// suffix, fixed text for the maker host, and nothing for other hosts.
TEST_F(Transport, TimeOutAbortsAndLogsForMarketplaceAndMakerOnly) {
  Fault slow;
  slow.path_prefix = "/";
  slow.delay_ms = 3000;
  sandbox().add_fault(slow);
  struct Case {
    std::string url, log;
  } cases[] = {
      {www() + "omasivu", www() + "omasivu vastaus kesti liian kauan.."},
      {sandbox().maker_base() + "versio.txt", "Uuden version tarkastus kesti liian kauan.."},
      {sandbox().origin() + "/aijaa/", ""},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that last_log shows only this call's line.
    app().errorlog.lines.clear();
    const auto start = Clock::now();
    EXPECT_EQ(xmlhttpget(app(), c.url, {}, {}, 200), "");
    EXPECT_LT(elapsed_ms(start), 2000) << c.url;
    EXPECT_EQ(last_log(), c.log);
  }
  app().errorlog.lines.clear();
  // A timed-out http_send returns empty and logs nothing.
  EXPECT_EQ(http_send(app(), "POST", www() + "haku", {}, {}, 200, "seller=demo"), "");
  EXPECT_TRUE(app().errorlog.empty());
}

// The hook sets stop_flag on the pump's fifth run. The call must then end at once, well inside
// 1000 ms, although the timeout is 30000 ms and the delay 3000 ms. runs staying at 5 shows the
// wait stops polling right after the flag, and the stop is not logged.
TEST_F(Transport, StopDuringWaitEndsQuicklyWithoutLog) {
  Fault slow;
  slow.path_prefix = "/";
  slow.delay_ms = 3000;
  sandbox().add_fault(slow);
  t->pump.hook = [this] {
    if (t->pump.runs == 5) app().stop_flag = true;
  };
  const auto start = Clock::now();
  EXPECT_EQ(xmlhttpget(app(), www(), {}, {}, 30000), "");
  EXPECT_LT(elapsed_ms(start), 1000);
  EXPECT_EQ(t->pump.runs, 5);
  EXPECT_TRUE(app().errorlog.empty());
}

// With a 300 ms delay and polls of at most 10 ms, about 30 pump runs are expected; the check asks
// for 10 to leave room for slow machines.
TEST_F(Transport, PumpRunsWhileWaiting) {
  Fault slow;
  slow.path_prefix = "/";
  slow.delay_ms = 300;
  sandbox().add_fault(slow);
  EXPECT_FALSE(xmlhttpget(app(), www(), {}, {}, 10000).empty());
  // polls of at most 10 ms
  EXPECT_GE(t->pump.runs, 10);
}

// A body cut short returns empty for both helpers. The log line's prefix names the method;
// rfind(x, 0) == 0 tests that the line starts with x.
TEST_F(Transport, TruncatedAnswerIsATransportError) {
  Fault cut;
  cut.path_prefix = tuvora_sandbox::www_path;
  cut.truncate = true;
  sandbox().add_fault(cut);
  EXPECT_EQ(xmlhttpget(app(), www(), {}, {}, 10000), "");
  EXPECT_EQ(last_log().rfind("Get: ", 0), 0u) << last_log();
  EXPECT_EQ(http_send(app(), "POST", www() + "haku", {}, {}, 10000, "seller=demo"), "");
  EXPECT_EQ(last_log().rfind("POST: ", 0), 0u) << last_log();
}

// Header names and values pair by position; with no headers given, only User-Agent is added, taken
// from form1().useragent.
TEST_F(Transport, HeadersAsGivenPlusUserAgent) {
  xmlhttpget(app(), www(), {}, {}, 10000);
  xmlhttpget(app(), www() + "x", {"Content-Type", "Pragma"}, {"text/xml", "no-cache"}, 10000);
  const auto log = sandbox().requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].header("User-Agent"), app().form1().useragent);
  EXPECT_FALSE(log[0].has_header("Content-Type"));
  EXPECT_FALSE(log[0].has_header("Pragma"));
  EXPECT_EQ(log[1].header("Content-Type"), "text/xml");
  EXPECT_EQ(log[1].header("Pragma"), "no-cache");
  EXPECT_EQ(log[1].header("User-Agent"), app().form1().useragent);
}

// The length constructor keeps the embedded NUL, making 21 bytes; the server must receive all 21,
// so the body is not cut at the first zero byte.
TEST_F(Transport, PutSendsTheBodyAsRawBytes) {
  const std::string body = std::string("status=published&x=\xe4\0", 21);
  http_send(app(), "PUT", api() + "items/50000001", {"Content-Type"},
            {"application/x-www-form-urlencoded"}, 20000, body);
  const auto log = sandbox().requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "PUT");
  EXPECT_EQ(log[0].body, body);
}

// The first request receives the session cookie; the second must send it back, and the header must
// start with its name.
TEST_F(Transport, CookiesKeptBetweenRequests) {
  xmlhttpget(app(), www() + "kirjaudu", {}, {}, 10000);
  xmlhttpget(app(), www(), {}, {}, 10000);
  const auto log = sandbox().requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_FALSE(log[0].has_header("Cookie"));
  EXPECT_EQ(log[1].header("Cookie").rfind("TUVORASESSID=", 0), 0u);
}

// Two form fields and one file are uploaded; the test checks the Referer, the fixed multipart
// boundary and the parts the server parsed.
TEST_F(Transport, UploadHttpPostSendsTheMultipartBody) {
  TempDir dir;
  const std::string path = dir.folder() + "kuva.jpg";
  std::ofstream(path, std::ios::binary) << std::string("\xff\xd8jpeg\xff\xd9");
  UploadHttpPost(app(), sandbox().origin() + "/aijaa/upload.php", "http://viittaaja/",
                 {"nimi", "koko"}, {"kuva", "800"}, {"file"}, {path});
  const auto log = sandbox().requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].header("Referer"), "http://viittaaja/");
  EXPECT_EQ(log[0].header("Content-Type"),
            "multipart/form-data; boundary=---------------------------7d84e31803b4");
  // The server parsed the body into its parts (the bytes are checked in tests/net); it
  // keeps them by name.
  const auto& parts = log[0].parts;
  // The parts come in name order (file, koko, nimi), not in the order given. The file part carries
  // the full local path as filename and image/pjpeg as its type.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].name, "file");
  EXPECT_EQ(parts[0].filename, path);
  EXPECT_EQ(parts[0].content_type, "image/pjpeg");
  EXPECT_EQ(parts[0].content, "\xff\xd8jpeg\xff\xd9");
  EXPECT_EQ(parts[1].name, "koko");
  EXPECT_EQ(parts[1].content, "800");
  EXPECT_EQ(parts[2].name, "nimi");
  EXPECT_EQ(parts[2].content, "kuva");
}

// On its first run the pump hook starts a second xmlhttpget while the outer one waits. The inner
// call is refused with an empty result and exactly one log line, and the outer call still returns
// the page.
TEST_F(Transport, SecondRequestFromThePumpIsRefused) {
  Fault slow;
  slow.path_prefix = "/";
  slow.delay_ms = 200;
  sandbox().add_fault(slow);
  std::string inner = "not run";
  t->pump.hook = [&] {
    if (t->pump.runs == 1) inner = xmlhttpget(app(), www(), {}, {}, 5000);
  };
  // FailureWatch watches app().xmlhttp during the outer call, to show that the refusal is not
  // counted against it.
  const FailureWatch watch(app().xmlhttp.get());
  EXPECT_FALSE(xmlhttpget(app(), www(), {}, {}, 5000).empty());
  EXPECT_EQ(inner, "");
  EXPECT_EQ(app().errorlog.lines.size(), 1u);
  // Refused here, not by the marketplace: no fetch reads it as the marketplace failing.
  EXPECT_FALSE(watch.failed());
}

// Reads and requests with a body, a multipart upload among them, go on one kept-alive
// connection.
TEST_F(Transport, RequestsShareTheConnection) {
  xmlhttpget(app(), www(), {}, {}, 10000);
  http_send(app(), "POST", www() + "haku", {"Content-Type"}, {"application/x-www-form-urlencoded"},
            10000, "seller=demo");
  http_send(app(), "PUT", api() + "items/50000001", {}, {}, 10000, "status=published");
  UploadHttpPost(app(), sandbox().origin() + "/aijaa/upload.php", www(), {"nimi"}, {"kuva"}, {},
                 {});
  xmlhttpget(app(), www(), {}, {}, 10000);
  const auto log = sandbox().requests();
  ASSERT_EQ(log.size(), 5u);
  // The same client port on every server entry means all five requests went over one TCP
  // connection.
  for (const auto& r : log) EXPECT_EQ(r.remote_port, log[0].remote_port) << r.method << r.path;
}

// A fault answered before the body was read ends the connection: the unread body, here a
// request of its own, is never taken for the next request.
TEST_F(Transport, EarlyAnswerClosesTheConnection) {
  // A one-time 503 for the POST is answered before its body is read. The body is a complete GET
  // request, and the server must never run it as a second request.
  Fault refused;
  refused.method = "POST";
  refused.path_prefix = std::string(tuvora_sandbox::www_path) + "haku";
  refused.status = 503;
  refused.times = 1;
  sandbox().add_fault(refused);
  const std::string smuggled = "GET /tuvora/www/omasivu HTTP/1.1\r\nHost: x\r\n\r\n";
  // The 503 answer is returned as text, so the result is not empty.
  EXPECT_NE(http_send(app(), "POST", www() + "haku", {}, {}, 10000, smuggled), "");
  EXPECT_NE(xmlhttpget(app(), www(), {}, {}, 10000), "") << last_log();
  const auto log = sandbox().requests();
  // Only two entries: the smuggled GET never reached the server as a request, and the next GET
  // used a new port.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].path, std::string(tuvora_sandbox::www_path) + "haku");
  EXPECT_EQ(log[1].path, tuvora_sandbox::www_path);
  EXPECT_NE(log[1].remote_port, log[0].remote_port);
}

// An answer lost after the work was done: the request fails and is not sent again, and the
// next one goes on a new connection.
TEST_F(Transport, LostAnswerOnAReusedConnectionIsNotSentAgain) {
  // This first GET opens the connection that the PUT below reuses.
  xmlhttpget(app(), www(), {}, {}, 10000);
  Fault lost;
  lost.method = "PUT";
  lost.path_prefix = std::string(tuvora_sandbox::api_path) + "items/";
  // The fault lets the server do the work and then drops the answer, once.
  lost.after = true;
  lost.times = 1;
  sandbox().add_fault(lost);
  EXPECT_EQ(http_send(app(), "PUT", api() + "items/50000001", {}, {}, 10000, "status=closed"), "");
  EXPECT_NE(http_send(app(), "PUT", api() + "items/50000001", {}, {}, 10000, "status=closed"), "");
  const auto log = sandbox().requests();
  // Three entries mean the failed PUT was not sent again. The dropped one went over the reused
  // connection, and the retry by the test went over a new one.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].remote_port, log[0].remote_port);
  EXPECT_TRUE(log[1].dropped);
  EXPECT_NE(log[2].remote_port, log[1].remote_port);
}

// A connection idle for about as long as the server keeps one is not used again: the
// server may be closing it just then, and a request with a body on it would be lost.
TEST_F(Transport, IdleConnectionNearTheServersKeepAliveIsNotReused) {
  // The destructor puts the keep-alive setting back to 5 even when an assertion ends the test
  // early.
  struct Restore {
    ~Restore() { sandbox().set_keep_alive_timeout(5); }
  } restore;
  sandbox().set_keep_alive_timeout(2);
  auto post = [&] {
    return http_send(app(), "POST", www() + "haku", {}, {}, 10000, "seller=demo");
  };
  EXPECT_NE(post(), "");
  // A 1200 ms pause with the server's keep-alive set to 2 is close enough to its limit that the
  // next POST must open a new connection. The third POST follows at once and may reuse that
  // connection.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_NE(post(), "");
  EXPECT_NE(post(), "");
  const auto log = sandbox().requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[1].remote_port, log[0].remote_port);
  EXPECT_EQ(log[2].remote_port, log[1].remote_port);
}

}  // namespace
