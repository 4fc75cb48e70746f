/*
 * Drives TForm1::haesivuja against the sandbox marketplace and website. The tests check which
 * pages it requests for a given item count and offset, what text it returns, and that it stops at
 * the first page without the marker. The fixture signs in as the demo seller, seeds 120 closed
 * listings, and reads the requested page numbers back from the logged sales requests. The last
 * test covers tunnuksestaid, which turns a user name into a seller number through the website's
 * search form.
 */
#include "net/paged_fetch.h"

#include <algorithm>

#include "queue/tform1.h"
#include "sandbox_fixture.h"

namespace {
using tuvora_sandbox::Fault;

class PagedFetch : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    app().form1().userid.text = "demo";
    app().form1().password.text = "demo";
    // 120 closed unsold listings of the demo seller besides the seeded ones.
    sandbox().with_store([](tuvora_sandbox::Store& s) {
      for (int k = 0; k < 120; ++k) {
        tuvora_sandbox::Item i;
        i.seller_id = 1000001;
        i.title = "Kohde " + std::to_string(k);
        i.list_time = s.now() - 20 * 86400;
        // Closing times step by one second with k, so sorting by closing time gives a fixed order;
        // all lie about ten days back, so every listing is closed.
        i.closing_time = s.now() - 10 * 86400 + k;
        s.add_item(i);
      }
      return 0;
    });
  }
  // The limit and page values are placeholders that haesivuja fills in: the logged queries show
  // limit=50 and page numbers 1, 2 and 3.
  std::string closed_template() {
    return api() +
           "users/1000001/sales?sold=0&status=closed&limit=sivujenkoko"
           "&sort=closing-time&nocache=123&page=sivuindeksi";
  }
  std::vector<std::string> pages_asked() {
    std::vector<std::string> pages;
    for (const auto& r : requests_to(std::string(tuvora_sandbox::api_path) + "users/1000001/sales"))
      pages.push_back(r.query.substr(r.query.find("page=") + 5));
    return pages;
  }
};

// Steps one past each hit, so overlapping matches are counted too.
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(PagedFetch, FetchesThePagesOfTheRangeWithTheToken) {
  struct Case {
    int count, offset;
    std::vector<std::string> pages;
  } cases[] = {
      {120, 0, {"1", "2", "3"}},
      {20, 100, {"3"}},
  };
  for (const Case& c : cases) {
    sandbox().clear_requests();
    const std::string text =
        app().form1().haesivuja(closed_template(), "\"items\":", 50, c.count, c.offset);
    // Pages after a full one go together: in any order.
    std::vector<std::string> asked = pages_asked();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, c.pages);
    // One marker per page fetched: 120 items at 50 per page give pages 1, 2 and 3, and items 100
    // to 119 lie wholly on page 3.
    EXPECT_EQ(count(text, "\"items\":"), c.pages.size());
    for (const auto& r :
         requests_to(std::string(tuvora_sandbox::api_path) + "users/1000001/sales")) {
      EXPECT_EQ(r.header("X-TuvoraApiToken"), app().api_token);
      EXPECT_NE(r.query.find("limit=50&"), std::string::npos);
    }
  }
  // 127 closed unsold listings with the seeded ones (50 + 50 + 27); the first of each page
  // follows "[" rather than ","
  EXPECT_EQ(
      count(app().form1().haesivuja(closed_template(), "\"items\":", 50, 150, 0), ",{\"links\":"),
      124u);
}

TEST_F(PagedFetch, APageWithoutTheMarkerEndsTheFetch) {
  Fault broken;
  broken.path_prefix = std::string(tuvora_sandbox::api_path) + "users/";
  broken.query_contains = "page=2";
  broken.status = 500;
  sandbox().add_fault(broken);
  // Page 2 answers 500, so its body has no items marker; the text keeps only page 1 and holds one
  // marker.
  const std::string text = app().form1().haesivuja(closed_template(), "\"items\":", 50, 150, 0);
  // Page 3 may have gone with page 2; it is dropped unread.
  std::vector<std::string> asked = pages_asked();
  std::sort(asked.begin(), asked.end());
  ASSERT_GE(asked.size(), 2u);
  EXPECT_LE(asked.size(), 3u);
  EXPECT_EQ(asked[0], "1");
  EXPECT_EQ(asked[1], "2");
  EXPECT_EQ(count(text, "\"items\":"), 1u);
}

TEST_F(PagedFetch, NoTokenNoRequest) {
  // With a wrong password no token is obtained, so haesivuja returns an empty text before any
  // sales request.
  app().form1().password.text = "wrong";
  EXPECT_EQ(app().form1().haesivuja(closed_template(), "\"items\":", 50, 10, 0), "");
  EXPECT_TRUE(pages_asked().empty());
}

TEST_F(PagedFetch, WebsitePagesGoWithoutTheTokenAndMarkerVariants) {
  sandbox().put_file("/tuvora/www/sivu/1", "<div class='row-fluid item'>a</div>");
  sandbox().put_file("/tuvora/www/sivu/2", "<div class=row-fluid item>b</div>");
  sandbox().put_file("/tuvora/www/sivu/3", "<div>c</div>");
  // Both marker spellings on pages 1 and 2 count as the marker; page 3 has none, ends the fetch
  // and adds nothing, and no request carries the API token.
  EXPECT_EQ(
      app().form1().haesivuja(www() + "sivu/sivuindeksi", "class=\"row-fluid item\"", 50, 500, 0),
      "<div class='row-fluid item'>a</div><div class=row-fluid item>b</div>");
  for (const auto& r : sandbox().requests()) EXPECT_FALSE(r.has_header("X-TuvoraApiToken"));
  EXPECT_EQ(sandbox().requests().size(), 3u);
}

TEST_F(PagedFetch, SellerNumberFromTheSearch) {
  EXPECT_EQ(app().form1().tunnuksestaid("demo"), "1000001");
  EXPECT_EQ(app().form1().tunnuksestaid("%C3%A4ij%C3%A4"), "1000003");
  EXPECT_EQ(app().form1().tunnuksestaid("tuntematon"), "");
  // Each lookup posts the search form once, so three lookups leave three posts; the first carries
  // the user name in the seller field.
  const auto posts = requests_to(std::string(tuvora_sandbox::www_path) + "haku");
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].body,
            "areabase=&price_min=&price_max=&seller_type=C&bidder=&wordsfrom=&status=N&addtime=0&"
            "closingtime=0&words=&seller=demo");
}

}  // namespace
