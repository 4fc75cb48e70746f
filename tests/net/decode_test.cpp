#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "net/http.h"
#include "net/paged_fetch.h"
#include "net/signin.h"
#include "temp_dir.h"
#include "util/datetime.h"

namespace {

// The rows cover a C2 pair that is rewritten, a C2 A0 pair that is kept, and a lone final C2 that
// is copied as is. In the C2 C2 80 case, the two C2 bytes form the pair, and the 80 after them is
// copied unchanged.
TEST(RepairC2Pairs, Table) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\xc2\x80", "\xe2\x82\xac"},      // U+0080 sent for the euro sign
      {"\xc2\x96", "\xe2\x80\x93"},      // en dash
      {"\xc2\xa0", "\xc2\xa0"},          // no-break space stays
      {"a\xc2", "a\xc2"},                // a final lone C2 is copied
      {"\xc2\xc2\x80", "\xc3\x82\x80"},  // the second C2 is the pair's second byte
      {"abc", "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(repair_c2_pairs(c.in), c.out);
}

// The output is single-byte text. UTF-8 letters become one byte each, and both the C2 80 pair and
// E2 82 AC end as 0x80. For input that is not UTF-8 (0xff), the pairs are still repaired but the
// trailing lone C2 is dropped, unlike in repair_c2_pairs.
TEST(DecodeMarketplaceAnswer, Table) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"P\xc3\xb6yt\xc3\xa4", "P\xf6yt\xe4"},  // UTF-8
      {"Hinta 5 \xc2\x80", "Hinta 5 \x80"},    // C1 euro repaired
      {"\xe2\x82\xac", "\x80"},                // real euro sign
      {"P\xf6yt\xe4", "P\xf6yt\xe4"},          // Latin-1: letter repair keeps it
      {"\xc3\xa4\xff\xc2", "\xe4\xff"},        // not UTF-8: pairs fixed, C2 dropped
  };
  for (const Case& c : cases) EXPECT_EQ(decode_marketplace_answer(c.in), c.out);
}

// Checks the text and request helpers used for marketplace traffic: repairing C2 byte pairs,
// decoding answers by UTF-8 check or by charset, building multipart bodies with a fixed boundary,
// turning an item count into page numbers, reading account words, composing login failure texts,
// percent-encoding a return address and reading update times. Most tests are tables or exact
// string comparisons, so any change to a separator, boundary, escape or rounding shows up as a
// mismatch.
TEST(DecodeResponseText, ByCharset) {
  EXPECT_EQ(decode_response_text("\xc3\xa4", "application/json; charset=utf-8"), "\xe4");
  EXPECT_EQ(decode_response_text("\xc3\xa4", ""), "\xe4");
  EXPECT_EQ(decode_response_text("\xe4", "text/html; charset=ISO-8859-1"), "\xe4");
}

TEST(MultipartBody, TextPartsThenClosingDelimiter) {
  const std::string b = "---------------------------7d84e31803b4";
  // Each part is "--" + boundary, CRLF, a disposition line, a blank line, the value and CRLF. The
  // body ends with "--" + boundary + "--" and CRLF.
  EXPECT_EQ(multipart_body({"a", "b"}, {"1", "x y"}, {}, {}),
            "--" + b + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n" + "--" + b +
                "\r\nContent-Disposition: form-data; name=\"b\"\r\n\r\nx y\r\n" + "--" + b +
                "--\r\n");
}

TEST(MultipartBody, FilePartsExistingAndMissing) {
  TempDir dir;
  const std::string path = dir.folder() + "kuva.jpg";
  std::ofstream(path, std::ios::binary) << std::string("\xff\xd8\0\r\n\xff\xd9", 7);
  const std::string b = "---------------------------7d84e31803b4";
  // An existing file is sent byte for byte, NUL and CRLF included, named by its full path with
  // type image/pjpeg. A missing file still gives a part, with an empty filename,
  // application/octet-stream and an empty body.
  EXPECT_EQ(multipart_body({}, {}, {"file", "file"}, {path, dir.folder() + "puuttuu.jpg"}),
            "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + path +
                "\"\r\nContent-Type: image/pjpeg\r\n\r\n" +
                std::string("\xff\xd8\0\r\n\xff\xd9", 7) + "\r\n" + "--" + b +
                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n\r\n" +
                "--" + b + "--\r\n");
}

TEST(PageRange, Table) {
  struct Case {
    int size, count, offset, first, last;
  } cases[] = {
      {50, 120, 0, 1, 3}, {50, 20, 100, 3, 3}, {50, 50, 0, 1, 1}, {50, 1, 49, 1, 1},
      {50, 2, 49, 1, 2},  {50, 0, 0, 1, 0},    {0, 10, 0, 1, 0},  // no page size: nothing to fetch
  };
  for (const Case& c : cases) {
    PageRange r = page_range(c.size, c.count, c.offset);
    EXPECT_EQ(r.first, c.first) << c.size << " " << c.count << " " << c.offset;
    EXPECT_EQ(r.last, c.last) << c.size << " " << c.count << " " << c.offset;
  }
}

TEST(AccountWords, LaterKindWinsAndPowerseller) {
  // The Email key sets email, and COMPANY gives usertype 2. Without an identification word,
  // authenticated stays false. Without a type, usertype is -1, and the powerseller-gold badge sets
  // powerseller.
  AccountWords w = read_account_words(R"({"Email":"a","type":"COMPANY","x":"shop"})");
  EXPECT_TRUE(w.email);
  EXPECT_EQ(w.usertype, 2);
  EXPECT_FALSE(w.authenticated);
  w = read_account_words(R"({"identification":"unauthenticated","badges":["powerseller-gold"]})");
  EXPECT_FALSE(w.email);
  EXPECT_EQ(w.usertype, -1);
  EXPECT_FALSE(w.authenticated);
  EXPECT_TRUE(w.powerseller);
}

TEST(LoginFailureText, ThreeTexts) {
  const std::string sep = "\r\n\r\n";
  // Codes 12007 and 12029 get a code line and network advice, with 12029 adding a TLS line first.
  // Other codes, such as 404, get account advice and no code line.
  EXPECT_EQ(login_failure_text("12007"),
            "Kirjautuminen ep\xe4onnistui!" + sep + "Virhekoodi 12007" + sep +
                "- Tarkista internet yhteyden toimivuus." + sep +
                "- Yrit\xe4 my\xf6hemmin uudelleen." + sep +
                "- Jatkuessa tarkista, ettei tietoturva est\xe4 p\xe4\xe4sy\xe4 nettiin.");
  EXPECT_EQ(login_failure_text("12029"),
            "Kirjautuminen ep\xe4onnistui!" + sep + "Virhekoodi 12029" + sep +
                "- Varmista Internet Explorer asetuksissa TLS 1.0 k\xe4yt\xf6ss\xe4." + sep +
                "- Tarkista internet yhteyden toimivuus." + sep +
                "- Yrit\xe4 my\xf6hemmin uudelleen." + sep +
                "- Jatkuessa tarkista, ettei tietoturva est\xe4 p\xe4\xe4sy\xe4 nettiin.");
  EXPECT_EQ(login_failure_text("404"), "Kirjautuminen ep\xe4onnistui!" + sep +
                                           "- Tarkista tunnus ja salasana." + sep +
                                           "- Varmista kirjautumisen toimivuus selaimella." + sep +
                                           "- Yrit\xe4 my\xf6hemmin uudelleen.");
}

TEST(PlatformVersionText, KernelNameAndMajorMinor) {
  // Only the shape is checked, a word, a space and major.minor, because the value depends on the
  // machine.
  EXPECT_TRUE(std::regex_match(platform_version_text(), std::regex(R"(\S+ \d+\.\d+)")))
      << platform_version_text();
}

TEST(EncodeReturnTo, ColonAndSlash) {
  // Only ':' and '/' are percent-encoded; dots and digits stay as they are.
  EXPECT_EQ(encode_return_to("http://127.0.0.1:8080/tuvora/www/fi/"),
            "http%3A%2F%2F127.0.0.1%3A8080%2Ftuvora%2Fwww%2Ffi%2F");
}

}  // namespace

namespace {
TEST(ReadUpdatedTime, Table) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {"2024-01-31T12:34:56+0200", true},
      {"2024-02-29T00:00:00+0200", true},
      {"2023-02-29T00:00:00+0200", false},
      {"2024-01-31T24:00:00+0200", false},
      {"2024-13-01T00:00:00+0200", false},
      {"", false},
      {"2024-01-31", true},  // midnight
      {"2024-01", false},
  };
  for (const Case& c : cases) {
    CalendarFields f;
    EXPECT_EQ(read_updated_time(c.text, f), c.ok) << c.text;
  }
  CalendarFields f;
  ASSERT_TRUE(read_updated_time("2024-01-31T12:34:56+0200", f));
  // A full timestamp fills all six fields. The +0200 offset is not applied to them, so the hour
  // stays 12.
  EXPECT_EQ(std::vector<int>({f.year, f.month, f.day, f.hour, f.minute, f.second}),
            std::vector<int>({2024, 1, 31, 12, 34, 56}));
  ASSERT_TRUE(read_updated_time("2024-01-31", f));
  EXPECT_EQ(std::vector<int>({f.hour, f.minute, f.second}), std::vector<int>({0, 0, 0}));
}
}  // namespace
