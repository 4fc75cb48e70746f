// Redirects and addresses through the real transport: two small servers on loopback, one
// of them under another host name, see what each hop carries.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <thread>

#include "app/tform7.h"
#include "editor/tform2.h"
#include "net/http.h"
#include "net/signin.h"
#include "net/transport.h"
#include "test_app.h"
#include "test_paths.h"

namespace {
struct Seen {
  std::string method, path, token, cookie, body;
};

class Host {
 public:
  // Listens on loopback; `name` is the host name its addresses use.
  explicit Host(const std::string& name = "127.0.0.1") : ip_(name) {
    // Recorded before the answer goes out, so the client never runs ahead of the record.
    server_.set_post_routing_handler([this](const httplib::Request& r, httplib::Response&) {
      std::lock_guard<std::mutex> lock(m_);
      seen_.push_back({r.method, r.path, r.get_header_value("X-TuvoraApiToken"),
                       r.get_header_value("Cookie"), r.body});
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ > 0) {
      thread_ = std::thread([this] { server_.listen_after_bind(); });
      while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~Host() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  bool up() const { return port_ > 0; }
  std::string base() const { return "http://" + ip_ + ":" + std::to_string(port_); }
  // Answers `path` with a redirect to `to`.
  void redirect(const std::string& path, const std::string& to, int status = 302) {
    auto h = [to, status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_header("Location", to);
    };
    server_.Get(path, h);
    server_.Post(path, h);
    server_.Put(path, h);
  }
  void page(const std::string& path, const std::string& body) {
    auto h = [body](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "SESSID=salainen; Path=/");
      res.set_content(body, "text/plain");
    };
    server_.Get(path, h);
    server_.Post(path, h);
    server_.Put(path, h);
  }
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> lock(m_);
    return seen_;
  }

  httplib::Server server_;

 private:
  std::string ip_;
  int port_ = 0;
  std::thread thread_;
  std::mutex m_;
  std::vector<Seen> seen_;
};

struct Redirects : ::testing::Test {
  HttpTransport transport{"MSXML2.XMLHTTP.6.0", "Vorkalo-testi"};
  CountingPump pump;
  bool stop = false;

  HttpAnswer get(const std::string& url, const std::string& method = "GET",
                 const std::string& body = {}) {
    HttpRequest r;
    r.method = method;
    r.url = url;
    r.names = {"X-TuvoraApiToken", "Content-Type"};
    r.values = {"TOKEN-123", "application/x-www-form-urlencoded"};
    r.body = body;
    r.timeout_ms = 5000;
    return transport.send(r, pump, stop);
  }
};

// The token header goes along while the redirect stays on its host, never to another one;
// cookies of the first host stay there too.
TEST_F(Redirects, TokenAndCookiesStayWithTheirHost) {
  Host a, b("localhost");  // another host name for the same machine
  ASSERT_TRUE(a.up() && b.up());
  a.page("/koti", "koti");
  a.redirect("/sama", "/koti");
  a.redirect("/muualle", b.base() + "/vieras");
  b.page("/vieras", "vieras");

  get(a.base() + "/koti");  // the first host sets its cookie
  HttpAnswer same = get(a.base() + "/sama");
  EXPECT_EQ(same.status, 200);
  EXPECT_EQ(same.body, "koti");
  HttpAnswer other = get(a.base() + "/muualle");
  EXPECT_EQ(other.status, 200);
  EXPECT_EQ(other.body, "vieras");

  const auto at_a = a.seen();
  ASSERT_EQ(at_a.size(), 4u);
  EXPECT_EQ(at_a[2].path, "/koti");
  EXPECT_EQ(at_a[2].token, "TOKEN-123");
  EXPECT_EQ(at_a[2].cookie, "SESSID=salainen");
  const auto at_b = b.seen();
  ASSERT_EQ(at_b.size(), 1u);
  EXPECT_EQ(at_b[0].token, "");
  EXPECT_EQ(at_b[0].cookie, "");
}

// 303 turns a PUT or a POST into a GET without a body; 307 keeps the method and body.
TEST_F(Redirects, MethodAfterRedirect) {
  Host a;
  ASSERT_TRUE(a.up());
  a.page("/valmis", "ok");
  a.redirect("/put303", "/valmis", 303);
  a.redirect("/post303", "/valmis", 303);
  a.redirect("/put307", "/valmis", 307);
  struct Case {
    std::string method, path, landed_method, landed_body;
  } cases[] = {{"PUT", "/put303", "GET", ""},
               {"POST", "/post303", "GET", ""},
               {"PUT", "/put307", "PUT", "status=1"}};
  for (const Case& c : cases) {
    HttpAnswer answer = get(a.base() + c.path, c.method, "status=1");
    EXPECT_EQ(answer.status, 200) << c.path;
    const Seen landed = a.seen().back();
    EXPECT_EQ(landed.path, "/valmis");
    EXPECT_EQ(landed.method, c.landed_method) << c.path;
    EXPECT_EQ(landed.body, c.landed_body) << c.path;
  }
}

// Only http and https, never from https down to http, and a bounded number of hops.
TEST_F(Redirects, SchemesAndHopsAreChecked) {
  Host a;
  ASSERT_TRUE(a.up());
  a.redirect("/tiedosto", "file:///etc/hostname");
  a.redirect("/kierros", "/kierros");
  HttpAnswer file = get("file:///etc/hostname");
  EXPECT_EQ(file.end, HttpAnswer::End::Failed);
  EXPECT_TRUE(file.body.empty());
  HttpAnswer via = get(a.base() + "/tiedosto");
  EXPECT_EQ(via.end, HttpAnswer::End::Failed);
  EXPECT_TRUE(via.body.empty());
  EXPECT_EQ(get(a.base() + "/kierros").end, HttpAnswer::End::Failed);

  EXPECT_TRUE(redirect_allowed("http://a/", "https://b/"));
  EXPECT_TRUE(redirect_allowed("https://a/", "https://b/x"));
  EXPECT_FALSE(redirect_allowed("https://a/", "http://a/"));
  EXPECT_FALSE(redirect_allowed("HTTPS://a/", "HTTP://a/"));
  EXPECT_FALSE(redirect_allowed("http://a/", "ftp://a/"));
  EXPECT_FALSE(redirect_allowed("http://a/", "file:///etc/passwd"));
  EXPECT_TRUE(same_origin("http://A:80/x", "http://a/y"));
  EXPECT_FALSE(same_origin("http://a/", "http://a:8080/"));
  EXPECT_FALSE(same_origin("http://a/", "https://a/"));
}

// A line end in a header value is refused before anything is sent; an address with a
// blank or Windows-1252 letters goes out percent-encoded as UTF-8.
TEST_F(Redirects, HeaderValuesAndAddressesAreSafeOnTheWire) {
  Host a;
  ASSERT_TRUE(a.up());
  a.page(R"(/.*)", "ok");
  HttpRequest r;
  r.url = a.base() + "/x";
  r.names = {"X-TuvoraApiToken"};
  r.values = {"abc\r\nX-Injected: 1"};
  EXPECT_EQ(transport.send(r, pump, stop).end, HttpAnswer::End::Failed);
  EXPECT_TRUE(a.seen().empty());

  HttpAnswer ok = get(a.base() + "/haku/p\xe4\xe4 ty\xf6");
  EXPECT_EQ(ok.status, 200);
  ASSERT_EQ(a.seen().size(), 1u);
  // The server decodes the path: the UTF-8 letters arrive whole.
  EXPECT_EQ(a.seen()[0].path, "/haku/p\xc3\xa4\xc3\xa4 ty\xc3\xb6");
  EXPECT_EQ(encode_address("http://h/p\xe4 x", true), "http://h/p%C3%A4%20x");
}

// A body is never sent again to another host: a 307 or 308 keeps the method and body, so
// following it would hand the form to whoever the answer names. A 302 turns a POST into a
// bodiless GET and may still be followed.
TEST_F(Redirects, ABodyNeverFollowsARedirectToAnotherHost) {
  Host a, b("localhost");
  ASSERT_TRUE(a.up() && b.up());
  b.page(R"(/.*)", "vieras");
  a.redirect("/post307", b.base() + "/vieras", 307);
  a.redirect("/post308", b.base() + "/vieras", 308);
  a.redirect("/put302", b.base() + "/vieras", 302);
  a.redirect("/post302", b.base() + "/vieras", 302);
  struct Case {
    std::string method, path;
  } refused[] = {{"POST", "/post307"}, {"POST", "/post308"}, {"PUT", "/put302"}};
  for (const Case& c : refused) {
    const HttpAnswer answer = get(a.base() + c.path, c.method, "username=myyja&password=S4lainen!");
    EXPECT_EQ(answer.end, HttpAnswer::End::Failed) << c.path;
    EXPECT_NE(answer.error.find("Uudelleenohjausta ei seurattu"), std::string::npos) << c.path;
  }
  EXPECT_TRUE(b.seen().empty());

  const HttpAnswer get_after = get(a.base() + "/post302", "POST", "username=myyja");
  EXPECT_EQ(get_after.status, 200);
  ASSERT_EQ(b.seen().size(), 1u);
  EXPECT_EQ(b.seen()[0].method, "GET");
  EXPECT_EQ(b.seen()[0].body, "");
}

// The marketplace sign-in, the website sign-in and the branded picture host answer their
// posts with a 307 to another port: the password reaches only the host it was typed for,
// and each failure leaves a line in the log.
TEST(PasswordPosts, FollowNoRedirect) {
  Host a, b("localhost");
  ASSERT_TRUE(a.up() && b.up());
  b.page(R"(/.*)", "vieras");
  const std::string steal = b.base() + "/steal";
  a.redirect("/tuvora/api/1.1/authentication/", steal, 307);
  a.server_.Get("/tuvora/www/kirjaudu", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{'token':'abc123'}", "text/html");
  });
  a.server_.Post("/tuvora/www/kirjaudu", [steal](const httplib::Request&, httplib::Response& res) {
    res.status = 307;
    res.set_header("Location", steal);
  });
  a.page("/tuvora/www/", "etusivu");
  a.redirect("/kuva/multikuva.php", steal, 307);
  Deployment d;
  d.api_base = a.base() + "/tuvora/api/1.1/";
  d.www_base = a.base() + "/tuvora/www/";
  d.maker_base = a.base() + "/maker/";
  d.tuvorakuva_base = a.base() + "/kuva/";
  d.open_route = "api";
  TestApp t(d);
  App& app = *t.app;

  EXPECT_FALSE(check_api_token(app, "myyja", "S4lainen!"));
  EXPECT_FALSE(app.errorlog.empty());
  EXPECT_FALSE(website_sign_in(app, "myyja", "S4lainen!"));
  app.form7().hktunnus.text = "myyja";
  app.form7().hksalasana.text = "S4lainen!";
  t.dialogs.file_lists.push_back({std::string(VORKALO_FIXTURES) + "/pictures/photo.jpg"});
  app.form2().tuvorakuva2(false);
  EXPECT_TRUE(app.form2().description.text().empty());

  EXPECT_TRUE(b.seen().empty());
  int posts = 0;
  for (const Seen& s : a.seen())
    if (s.method == "POST") ++posts;
  EXPECT_EQ(posts, 3);
}
}  // namespace
