#include "net/json.h"

#include <gtest/gtest.h>

namespace {

std::string unescape(const std::string& text) { return json_unescape_cp1252(text); }

TEST(JsonUnescape, Escapes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\\u00e4", "\xe4"},
      {"\\u00E4x", "\xe4x"},
      {"\\u00z1", "\\u00z1"},  // not hexadecimal: the backslash is copied
      {"\\u00e", "\\u00e"},    // fewer than four characters follow
      {"a\\nb\\rc\\td", "a\nb\rc\td"},
      {"\\\\ \\/", "\\ /"},
      {"\\\"", "\x1b"},      // escaped quote stands as ESC
      {"\\u0022", "\x1b"},   // and so does the quote as a \u escape
      {"\\b\\f", "\\b\\f"},  // not decoded
      {"ends\\", "ends\\"},
      {"\\u20ac \\u0080", "\x80 \x80"},  // euro sign, and C1 kept as its byte
      {"\\u4e2d", "?"},
      {"\xe4\x80", "\xe4\x80"},  // Windows-1252 bytes pass through
  };
  for (const Case& c : cases) EXPECT_EQ(unescape(c.in), c.out) << c.in;
}

TEST(JsonUnescape, SurrogatePairStaysTwoUnits) {
  EXPECT_EQ(JsonUnescape("\\ud83d\\ude00"), (std::u16string{0xD83D, 0xDE00}));
}

TEST(Avaajson, Values) {
  struct Case {
    std::string text, member, out;
  } cases[] = {
      {R"({"title":"Lamppu","x":1})", "title", "Lamppu"},
      {R"({"buyNowPrice":null})", "buyNowPrice", ""},
      {R"({"location":null,"a":1})", "location", ""},
      {R"({"buyNowPrice":0,"a":1})", "buyNowPrice", ""},
      {R"({"buyNowPrice":0.00,"a":1})", "buyNowPrice", ""},
      {R"({"buyNowPrice":12.50,"a":1})", "buyNowPrice", "12.50"},
      {R"({"minimumIncrease":-1,"a":1})", "minimumIncrease", ""},
      {R"({"quantity":0,"a":1})", "quantity", "0"},
      // object: its members up to the first "}"
      {R"({"category":{"id":12,"name":"Kirjat"},"a":1})", "category", R"("id":12,"name":"Kirjat")"},
      {R"({"c":{"a":{"b":1},"d":2}})", "c", R"("a":{"b":1)"},
      {R"({"m":["x","y"],"a":1})", "m", R"("x","y")"},
      // a number ends at the next comma anywhere after it
      {R"({"a":{"n":5},{"b":6}})", "n", "5}"},
      {R"({"a":{"n":5}})", "n", "5"},
      {R"({"n":5)", "n", ""},
      {R"({"Title":"x"})", "title", ""},   // member names are case-sensitive
      {R"({"t":"a","t":"b"})", "t", "a"},  // first occurrence wins
      {R"({"t": "a"})", "t", " \"a\""},    // a blank after the colon is not skipped
      {R"({"t":)", "t", ""},
      {R"({"outer":{"title":"deep"},"title":"top"})", "title", "deep"},
  };
  for (const Case& c : cases) EXPECT_EQ(avaajson(c.text, c.member), c.out) << c.text;
}

TEST(Avaajson, EscapedQuoteNeedsUnescapeFirst) {
  const std::string doc = R"({"title":"Py\u00f6r\u00e4 28\" musta","x":1})";
  EXPECT_EQ(avaajson(unescape(doc), "title"), "Py\xf6r\xe4 28\" musta");
  EXPECT_EQ(avaajson(doc, "title"), "Py\\u00f6r\\u00e4 28\\");
}

TEST(Jsonparse, CutsBetweenKeys) {
  struct Case {
    std::string text, start, end, out;
  } cases[] = {
      {R"({"Updated":"2024-01-31T12:00:00+0200"})", "\"updated\":\"", "\"",
       "2024-01-31T12:00:00+0200"},
      {R"({"updated":"x"})", "\"Updated\":\"", "\"", ""},  // key not in lower case
      {"<A HREF=\"/Users/77\">", "/users/", "\"", "77"},
      {"aaXYbbZZ", "xy", "zz", "bb"},
      {"aaXYbb", "xy", "zz", ""},
      {"K\xc4YTT\xc4J\xc4=1;", "k\xe4ytt\xe4j\xe4=", ";", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonparse(c.text, c.start, c.end), c.out) << c.text;
}

TEST(LueApiVirhe, ErrorDocumentWithoutPunctuation) {
  EXPECT_EQ(lue_api_virhe(R"({"errors":[{"code":"invalid","message":"V\u00e4\u00e4r\u00e4"}]})"),
            "errors:code:invalid,message:V\\u00e4\\u00e4r\\u00e4");
  EXPECT_EQ(lue_api_virhe(R"({"ERRORS":1})"), "ERRORS:1");
  EXPECT_EQ(lue_api_virhe(R"({"id":"x"})"), "Tyhj\xe4");
  EXPECT_EQ(lue_api_virhe(""), "Tyhj\xe4");
}

}  // namespace
