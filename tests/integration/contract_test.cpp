// The stand-in marketplace answers in the layouts the program reads: each answer is read
// here with the program's own extractors, cut the way the calling windows cut it, so a
// server that drifts from them fails.
#include <algorithm>

#include "net/http.h"
#include "net/json.h"
#include "net/signin.h"
#include "net/transport.h"
#include "queue/tform1.h"
#include "sandbox_fixture.h"
#include "util/datetime.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
class Contract : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    app().form1().userid.text = "demo";
    app().form1().password.text = "demo";
    app().form1().kirjaudu();
    ASSERT_EQ(app().api_token.size(), 32u);
  }
  std::string get(const std::string& path) {
    return xmlhttpget(app(), api() + path, {"Content-Type", "X-TuvoraApiToken"},
                      {"text/xml", app().api_token}, 20000);
  }
  // Bytes as they come off the wire, before the program decodes them.
  std::string raw(const std::string& path) {
    HttpRequest r;
    r.url = api() + path;
    r.names = {"X-TuvoraApiToken"};
    r.values = {app().api_token};
    return app().xmlhttp->send(r, t->pump, app().stop_flag).body;
  }
  // Text between a key and a delimiter, as the list readers cut it.
  static std::string after(const std::string& chunk, const std::string& key,
                           const std::string& end) {
    const auto at = chunk.find(key);
    if (at == std::string::npos) return "\x01missing";
    const auto from = at + key.size();
    return chunk.substr(from, chunk.find(end, from) - from);
  }
};

// The user document: the words sign-in looks for and an "updated" time it can read.
TEST_F(Contract, UserDocument) {
  const std::string user = get("users/" + app().api_userid);
  EXPECT_NE(user.find("\"email\""), std::string::npos) << user;
  CalendarFields f;
  EXPECT_TRUE(read_updated_time(jsonparse(user, "\"updated\":\"", "\""), f)) << user;
}

// A sales list: the marker, one chunk per listing starting at ",{"links":", and in each
// chunk a title, a closing time and a buy-now price the open-listings reader can cut
// (each followed by another member), a picture and the listing's page address.
TEST_F(Contract, SalesListChunks) {
  std::string text = json_unescape_cp1252(get("users/" + app().api_userid + "/sales?status=open"));
  ASSERT_NE(text.find("\"items\":"), std::string::npos) << text;
  for (auto at = text.find("\"items\":["); at != std::string::npos; at = text.find("\"items\":["))
    text.replace(at, 9, "\"items\":,");
  std::vector<std::string> chunks;
  for (auto at = text.find(",{\"links\":"); at != std::string::npos;) {
    const auto next = text.find(",{\"links\":", at + 1);
    chunks.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_GE(chunks.size(), 3u);
  bool bike = false, buy_now = false, picture = false;
  for (const std::string& c : chunks) {
    SCOPED_TRACE(c);
    const std::string id = palauta_api_itemid(c);
    EXPECT_TRUE(validitemid(id));
    const std::string title = after(c, "\"title\":\"", "\",\"");
    EXPECT_EQ(title.find_first_of("\"{}"), std::string::npos);
    bike = bike || title == "Polkupy\xf6r\xe4 28\x1b \x96 huollettu";
    const std::string closing = after(c, "\"closingTime\":\"", "\",\"");
    ASSERT_GE(closing.size(), 19u);
    EXPECT_EQ(closing[10], 'T');
    CalendarFields f;
    EXPECT_TRUE(read_updated_time(closing, f)) << closing;  // a time the program can read
    const std::string price = after(c, "\"buyNowPrice\":", ",\"");
    EXPECT_NE(price, "\x01missing");
    buy_now = buy_now || desimaaliluvuksi(price) > 0;
    picture = picture || lower_cp1252(c).find(".jpg") != std::string::npos;
    const std::string page = www() + "kohteet/";
    const auto link = c.find(page);
    ASSERT_NE(link, std::string::npos);
    EXPECT_EQ(after(c.substr(link + page.size()), "/", "\""), id);
  }
  EXPECT_TRUE(bike && buy_now && picture);
}

// The seeded bike listing, whose title has letters and a dash of its own; its number moves
// as the demo data grows.
std::string bike_id() {
  return sandbox().with_store([](tuvora_sandbox::Store& s) {
    for (const auto& [id, item] : s.items)
      if (item.title.rfind("Polkupy", 0) == 0) return std::to_string(id);
    return std::string();
  });
}

// The item document: the members the listing readers take by name, and its pictures.
TEST_F(Contract, ItemDocument) {
  const std::string doc = json_unescape_cp1252(get("items/" + bike_id()));
  for (const char* member : {"title", "saleMethod", "listTime", "closingTime", "status"})
    EXPECT_FALSE(avaajson(doc, member).empty()) << member;
  EXPECT_EQ(avaajson(doc, "title"), "Polkupy\xf6r\xe4 28\" \x96 huollettu");
  EXPECT_NE(lower_cp1252(doc).find("\"category\""), std::string::npos);
  EXPECT_NE(doc.find("/images/"), std::string::npos);
  EXPECT_NE(lower_cp1252(doc).find("orig.jpg"), std::string::npos);
}

// Letters come as raw UTF-8 and other characters as escapes, as the marketplace writes
// them; the bids answer is read without unescaping, so its bidder arrives whole.
TEST_F(Contract, RawLettersAndEscapes) {
  const std::string wire = raw("items/" + bike_id());
  EXPECT_NE(wire.find("Polkupy\xc3\xb6r\xc3\xa4"), std::string::npos) << wire;
  EXPECT_NE(wire.find("\\u2013"), std::string::npos) << wire;
  const std::string bids = get("items/" + bike_id() + "/bids");
  EXPECT_EQ(after(bids, ",\"bidder\":\"", "\""), "\xe4ij\xe4") << bids;
}

// Ids beyond any number are not found, like any other unknown id.
TEST_F(Contract, OverLongIdsAreNotFound) {
  for (const std::string path :
       {"items/99999999999999999999999", "items/99999999999999999999999/bids",
        "users/99999999999999999999999"}) {
    HttpRequest r;
    r.url = api() + path;
    r.names = {"X-TuvoraApiToken"};
    r.values = {app().api_token};
    const HttpAnswer a = app().xmlhttp->send(r, t->pump, app().stop_flag);
    EXPECT_EQ(a.status, 404) << path;
    EXPECT_NE(lue_api_virhe(a.body), "Tyhj\xe4") << path;
  }
}
}  // namespace
