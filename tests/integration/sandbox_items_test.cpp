// The sandbox's listing creation and publishing, and its faults: what the marketplace
// refuses, what it answers, and that a fault of either kind hits the same requests again
// for the same seed.
#include <httplib.h>

#include "sandbox_fixture.h"

namespace {
using tuvora_sandbox::Fault;
using tuvora_sandbox::Store;

// Talks to the sandbox through a plain httplib client instead of the app's transport, so each test
// sees the marketplace's own answers. SetUp signs in as demo, and send() attaches the token to
// every write.
class SandboxItems : public SandboxTest {
 protected:
  httplib::Client client{"127.0.0.1", sandbox().port()};
  std::string token;
  void SetUp() override {
    SandboxTest::SetUp();
    // The token is taken as the 32 characters after the first "id":" in the sign-in answer.
    // ASSERT_TRUE stops the test only when no answer came at all.
    auto r = client.Post(std::string(tuvora_sandbox::api_path) + "authentication",
                         "username=demo&password=demo", "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    token = r->body.substr(r->body.find("\"id\":\"") + 6, 32);
  }
  httplib::Result send(const std::string& method, const std::string& path,
                       const std::string& body) {
    // Every method but "PUT" is posted, so send() with any other method string also posts.
    httplib::Headers h{{"X-TuvoraApiToken", token}};
    const std::string p = std::string(tuvora_sandbox::api_path) + path;
    const char* type = "application/x-www-form-urlencoded";
    return method == "PUT" ? client.Put(p.c_str(), h, body, type)
                           : client.Post(p.c_str(), h, body, type);
  }
  // A valid auction form with one field replaced or added.
  static std::string form(const std::string& extra = "") {
    std::string f =
        "quantity=1&saleMethod=auction&startingPrice=5&listTime=2030-01-01T12:00:00%2B0200"
        "&closingTime=2030-01-08T12:00:00%2B0200&atype=2&title=Lamppu&postalCode=33100"
        "&categoryId=634&description=x&condition=good&paymentMethods[]=cash"
        "&deliveryMethods[]=shipment&deliveryMethods[]=pickup&offersAllowed=0";
    if (extra.empty()) return f;
    // The name keeps its '='. For form("quantity=3") it finds "quantity=" at 0 and the next '&' at
    // 10, then replaces the ten characters "quantity=1" with the new field. An empty value such as
    // "startingPrice=" blanks the field.
    const std::string name = extra.substr(0, extra.find('=') + 1);
    const auto at = f.find(name);
    // A field the base form lacks, such as buyNowPrice=9, is appended after a '&'.
    if (at == std::string::npos) return f + "&" + extra;
    const auto end = f.find('&', at);
    return f.replace(at, end == std::string::npos ? std::string::npos : end - at, extra);
  }
};

TEST_F(SandboxItems, CreateRefusesWhatTheMarketplaceWould) {
  struct Case {
    std::string extra;
    int status;
    std::string code;
  };
  // The first case is the unchanged form, which must be accepted. Every other case differs from it
  // in one field, so its error code points at that field.
  const Case cases[] = {
      {"", 201, ""},
      {"categoryId=99999", 400, "category_invalid"},
      {"startingPrice=", 400, "starting_price_invalid"},
      {"saleMethod=buy-now", 400, "buy_now_price_invalid"},
      {"saleMethod=hybrid", 400, "sale_method_not_available"},
      {"quantity=3", 400, "quantity_not_allowed"},
      {"closingTime=2030-01-01T13:00:00%2B0200", 400, "duration_invalid"},  // 1 h
      {"closingTime=2030-01-16T12:00:00%2B0200", 400, "duration_invalid"},  // 15 days
      {"postalCode=0010", 400, "postal_code_invalid"},
      {"title=", 400, "title_missing"},
  };
  for (const Case& c : cases) {
    auto r = send("POST", "items", form(c.extra));
    ASSERT_TRUE(r) << c.extra;
    EXPECT_EQ(r->status, c.status) << c.extra << ": " << r->body;
    if (!c.code.empty()) {
      // Only the code is checked, not the message, by finding "code":"<code>" anywhere in the
      // body.
      EXPECT_NE(r->body.find("\"code\":\"" + c.code + "\""), std::string::npos);
    }
  }
  // 120 days of buy-now with several pieces are for the paid service only.
  const std::string f =
      "quantity=4&saleMethod=buy-now&buyNowPrice=9&listTime=2030-01-01T12:00:00%2B0200"
      "&closingTime=2030-05-01T12:00:00%2B0200&atype=2&title=Sukat&postalCode=33100"
      "&categoryId=634&description=x&offersAllowed=1";
  // The listing runs from 1 January to 1 May 2030, which is 31 + 28 + 31 + 30 = 120 days. The demo
  // user without tuvoraplus is refused it.
  EXPECT_EQ(send("POST", "items", f)->status, 400);
  // The store is changed in place. with_store hands back the lambda's result, which is unused
  // here.
  sandbox().with_store([](Store& s) {
    for (auto& [id, u] : s.users)
      if (u.username == "demo") u.tuvoraplus = true;
    return 0;
  });
  EXPECT_EQ(send("POST", "items", f)->status, 201);
}

TEST_F(SandboxItems, DraftUntilPublishedThenWaitingOrOpen) {
  auto created = send("POST", "items", form());
  ASSERT_EQ(created->status, 201);
  // 7 is the length of "/items/". The id runs from there to the next quote.
  const auto at = created->body.find("/items/") + 7;
  const std::string id = created->body.substr(at, created->body.find('"', at) - at);
  // This read goes out without the token header.
  auto probe = client.Get((std::string(tuvora_sandbox::api_path) + "items/" + id).c_str());
  EXPECT_NE(probe->body.find("\"status\":\"draft\""), std::string::npos);
  auto published = send("PUT", "items/" + id, "status=published");
  EXPECT_EQ(published->status, 200);
  EXPECT_NE(published->body.find("\"status\":\"waiting\""), std::string::npos);  // starts 2030
  // A second publish of the same listing is answered with a conflict.
  EXPECT_EQ(send("PUT", "items/" + id, "status=published")->status, 409);

  auto now_open = send("POST", "items",
                       form("listTime=2020-01-01T12:00:00%2B0200&closingTime=2099-01-01T12:00:00"
                            "%2B0200"));
  EXPECT_EQ(now_open->status, 400);  // far beyond 14 days
}

TEST_F(SandboxItems, RandomFaultsRepeatForTheSameSeed) {
  // Each run clears all faults first, so the pattern depends only on the seed. The fault covers
  // only paths under items/, and any status other than 503 counts as '0'.
  auto pattern = [&](std::uint32_t seed) {
    sandbox().clear_faults();
    Fault f;
    f.path_prefix = std::string(tuvora_sandbox::api_path) + "items/";
    f.status = 503;
    f.rate = 0.3;
    f.seed = seed;
    sandbox().add_fault(f);
    std::string hits;
    for (int k = 0; k < 200; ++k)
      hits +=
          client.Get((std::string(tuvora_sandbox::api_path) + "items/50000001").c_str())->status ==
                  503
              ? '1'
              : '0';
    return hits;
  };
  const std::string a = pattern(7);
  EXPECT_EQ(a, pattern(7));
  EXPECT_NE(a, pattern(8));
  // With rate 0.3, about 60 of the 200 requests should fail. The bounds of 40 and 80 leave room
  // for chance.
  const auto n = std::count(a.begin(), a.end(), '1');
  EXPECT_GT(n, 40);
  EXPECT_LT(n, 80);
}

TEST_F(SandboxItems, ProcessedThenTheAnswerIsLost) {
  // With after set, the sandbox carries out the request and then drops the connection. times=1
  // limits that to the first matching POST, so the second POST below answers 201.
  Fault f;
  f.method = "POST";
  f.path_prefix = std::string(tuvora_sandbox::api_path) + "items$";
  f.after = true;
  f.times = 1;
  sandbox().add_fault(f);
  // Here with_store returns the number of stored items.
  const auto before = sandbox().with_store([](Store& s) { return s.items.size(); });
  auto r = send("POST", "items", form());
  EXPECT_FALSE(r);  // no answer at all
  // The item was stored although the client never got an answer.
  EXPECT_EQ(sandbox().with_store([](Store& s) { return s.items.size(); }), before + 1);
  EXPECT_TRUE(sandbox().requests().back().dropped);
  // The exact path leaves the pictures route alone.
  EXPECT_EQ(send("POST", "items", form())->status, 201);
}

}  // namespace
