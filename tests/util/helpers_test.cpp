/*
 * Tests the text and number helpers through tables of cases: parsing integers, decimals and
 * prices, small conversions, text filters and entity repair, URL and form encoding, colour texts,
 * item id extraction, grid width and picture file lookup. Most functions return a marker such as
 * -1 or an empty string on bad input rather than failing, and the cases pin down exactly which
 * inputs count as bad. QueueRandom makes nocache predictable, and the PictureFile fixture builds a
 * temporary data folder for the file lookups.
 */
#include "util/helpers.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "app/services.h"
#include "temp_dir.h"
#include "util/grid.h"

// -1 marks every failure; leading spaces and a sign are accepted, trailing spaces are not, and the
// whole int range parses while one past it fails.
TEST(Helpers, Kokonaisluvuksi) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"42", 42},
      {"-3", -3},
      {"+7", 7},
      {"  12", 12},
      {"007", 7},
      {"0", 0},
      {"", -1},
      {"sana", -1},
      {"1.5", -1},
      {"12 ", -1},
      {"1 2", -1},
      {"-", -1},
      {" ", -1},
      {"$1F", -1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", -1},
      {"99999999999999999999", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(kokonaisluvuksi(c.text), c.value) << c.text;
}

// Either a comma or a dot is the decimal point, with surrounding spaces and exponents allowed; two
// separators, nan, inf, a unit suffix or overflow give -1.
TEST(Helpers, Desimaaliluvuksi) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"2,5", 2.5},   {"2.5", 2.5},    {"-0.25", -0.25}, {".5", 0.5}, {"5.", 5.0},   {"7", 7.0},
      {" 3,0 ", 3.0}, {"1e3", 1000.0}, {"", -1},         {"abc", -1}, {"1,2,3", -1}, {"1.2.3", -1},
      {".", -1},      {"1e", -1},      {"nan", -1},      {"inf", -1}, {"12kg", -1},  {"1e999", -1},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(desimaaliluvuksi(c.text), c.value) << c.text;
}

// Prices as the marketplace writes them, binary noise and exponents included, keep the two
// decimals the program writes everywhere; the rounding is done on the digits, not on a double.
TEST(Helpers, PriceFromNumberText) {
  // Half-up rounding on the digits: 1.005 gives 1.01 where a double would give 1.00, 99.995
  // carries to 100.00, a negative that rounds to zero loses its sign, and text that does not parse
  // is returned unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"2.1100000000000003", "2.11"},
      {"0.30000000000000004", "0.30"},
      {"2.1099999999999999", "2.11"},
      {"2.11", "2.11"},
      {"15", "15.00"},
      {"12.5", "12.50"},
      {".5", "0.50"},
      {"1.005", "1.01"},
      {"0.995", "1.00"},
      {"99.995", "100.00"},
      {"1e-7", "0.00"},
      {"1E+2", "100.00"},
      {"2.5e-1", "0.25"},
      {"1e21", "1000000000000000000000.00"},
      {"123456789012345678901234567890.125", "123456789012345678901234567890.13"},
      {"-0.004", "0.00"},
      {"-3.456", "-3.46"},
      {"007.10", "7.10"},
      {"", ""},
      {"null", "null"},
      {"1e", "1e"},
      {"1e99999999999", "1e99999999999"},
      {"12,5", "12,5"},
  };
  for (const auto& [text, price] : cases) EXPECT_EQ(price_from_number(text), price) << text;
}

TEST(Helpers, SmallNumberTexts) {
  // Only the exact text "1" is true.
  EXPECT_TRUE(stringtoboolean("1"));
  EXPECT_FALSE(stringtoboolean("0"));
  EXPECT_FALSE(stringtoboolean("true"));
  EXPECT_FALSE(stringtoboolean(" 1"));
  EXPECT_EQ(korjaapiste(".5"), "0.5");
  EXPECT_EQ(korjaapiste("1.5"), "1.5");
  EXPECT_EQ(korjaapiste(""), "");
  // Every dot becomes a comma, and a leading dot gets a zero first.
  EXPECT_EQ(pistepilkuksi("1.50"), "1,50");
  EXPECT_EQ(pistepilkuksi(".5"), "0,5");
  EXPECT_EQ(pistepilkuksi("1.2.3"), "1,2,3");
  EXPECT_EQ(pistepilkuksi(""), "");
}

TEST(Helpers, CopyfromCountsFromOne) {
  // Positions count from one; 0 acts as 1, and a start past the end gives an empty string.
  EXPECT_EQ(copyfrom("abcde", 1), "abcde");
  EXPECT_EQ(copyfrom("abcde", 3), "cde");
  EXPECT_EQ(copyfrom("abcde", 5), "e");
  EXPECT_EQ(copyfrom("abcde", 6), "");
  EXPECT_EQ(copyfrom("abcde", 0), "abcde");
  EXPECT_EQ(copyfrom("", 1), "");
}

TEST(Helpers, AnsiposrevIsOneBased) {
  // The one-based position of the last match, 0 when there is none, when the needle is empty, or
  // when it is longer than the text; "ab" in "abxab" is at 4.
  EXPECT_EQ(ansiposrev(".", "a.b.c"), 4);
  EXPECT_EQ(ansiposrev(".", "abcde"), 0);
  EXPECT_EQ(ansiposrev("a", "abc"), 1);
  EXPECT_EQ(ansiposrev("c", "abc"), 3);
  EXPECT_EQ(ansiposrev("ab", "abxab"), 4);
  EXPECT_EQ(ansiposrev("", "abc"), 0);
  EXPECT_EQ(ansiposrev("abcd", "abc"), 0);
}

TEST(Helpers, FiltersAndBlankTexts) {
  // Every character in the second argument is removed; is_empty counts only ASCII whitespace as
  // blank.
  EXPECT_EQ(suodatamerkit("12 345,00 \x80", " \x80"), "12345,00");
  EXPECT_EQ(suodatamerkit("abc", ""), "abc");
  EXPECT_TRUE(is_empty(""));
  EXPECT_TRUE(is_empty(" \t\r\n "));
  EXPECT_FALSE(is_empty(" x "));
  EXPECT_FALSE(is_empty("\xa0"));  // a no-break space is text
}

// Tags are removed only between a "<" and a later ">"; a ">" before the first "<" leaves the text
// as it is, and entity names match in any case.
TEST(Helpers, StripHTML) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a<b>c</b>d", "acd"},
      {"x>y<z", "x>y<z"},       // first ">" before the first "<": unchanged
      {"<p>a</p>b>c", "ab>c"},  // the stray ">" stays once no "<" is left
      {"a<b", "a<b"},           // unmatched "<"
      {"a>b<c>d", "a>b<c>d"},   // first ">" before first "<" stops everything
      {"Fish &AMP; chips &Euro;5", "Fish & chips e5"},
      {"&amp;euro;", "e"},  // "&amp;" goes first, so an escaped entity resolves
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripHTML(c.in), c.out) << c.in;
}

TEST(Helpers, EntityAndLetterRepair) {
  EXPECT_EQ(koodaamerkit("\xe4\xc4\xf6\xd6\xe5\xc5\x80 a"),
            "&auml;&Auml;&ouml;&Ouml;&aring;&Aring;&euro; a");
  EXPECT_EQ(koodaamerkit("\xe9"), "\xe9");  // only the Finnish letters and the euro
  // Listed two-byte sequences become single bytes; other sequences stay, a three-byte sequence
  // stays intact, and a lone lead byte at the end is dropped.
  EXPECT_EQ(korjaaaakkoset("p\xc3\xa4iv\xc3\xa4"), "p\xe4iv\xe4");
  EXPECT_EQ(korjaaaakkoset("\xc3\x84\xc3\xb6\xc3\x96\xc3\x85\xc3\xa5"), "\xc4\xf6\xd6\xc5\xe5");
  EXPECT_EQ(korjaaaakkoset("5\xc2\xa0\xe2\x82\xac \xc2"), "5\xa0\xe2\x82\xac ");
  EXPECT_EQ(korjaaaakkoset("\xc3\xa9"), "\xc3\xa9");  // other letters stay as they are
}

TEST(Helpers, HTTPEncode) {
  // Spaces become "+", the listed safe characters stay, and every other byte becomes %XX in
  // upper-case hex, one escape per byte; the length-3 string makes sure embedded NULs are encoded
  // too.
  EXPECT_EQ(HTTPEncode("a b&c~d"), "a+b%26c%7Ed");
  EXPECT_EQ(HTTPEncode("AZaz09!$'()*-.@_"), "AZaz09!$'()*-.@_");
  EXPECT_EQ(HTTPEncode("=+/?#%,;:\"<>"), "%3D%2B%2F%3F%23%25%2C%3B%3A%22%3C%3E");
  EXPECT_EQ(HTTPEncode("\xc3\xa4"), "%C3%A4");  // UTF-8 a-umlaut: two escapes
  EXPECT_EQ(HTTPEncode(std::string("\0\r\n", 3)), "%00%0D%0A");
}

namespace {
// A fake Random returning queued values in order, one per call, and recording each range asked
// for.
class QueueRandom : public Random {
 public:
  std::deque<int> values;
  std::deque<int> ranges;
  void seed(std::uint32_t) override {}
  int next(int range) override {
    ranges.push_back(range);
    const int v = values.front();
    values.pop_front();
    return v;
  }
};
}  // namespace

TEST(Helpers, NocacheJoinsTwoDrawsInOrder) {
  QueueRandom r;
  r.values = {123, 19999};
  // Two draws in range 20000, written unpadded and joined: 123 and 19999 give "12319999".
  EXPECT_EQ(nocache(r), "12319999");
  EXPECT_EQ(r.ranges, (std::deque<int>{20000, 20000}));
}

TEST(Helpers, Colours) {
  // The colour is stored as 0x00BBGGRR and written as #RRGGBB; parsing needs "#" and exactly six
  // hex digits in either case.
  EXPECT_EQ(ColorToHtml1(0x00332211), "#112233");
  EXPECT_EQ(ColorToHtml1(0x000000FF), "#FF0000");
  std::uint32_t c = 0;
  ASSERT_TRUE(HtmlToColor("#112233", c));
  EXPECT_EQ(c, 0x00332211u);
  ASSERT_TRUE(HtmlToColor("#abCDef", c));
  EXPECT_EQ(c, 0x00EFCDABu);
  for (const char* bad :
       {"", "#", "112233", "#11223", "#1122334", "#11223G", "#-12233", "# 12233"}) {
    // Set before each try to show a failed parse leaves the value untouched.
    c = 7;
    EXPECT_FALSE(HtmlToColor(bad, c)) << bad;
    EXPECT_EQ(c, 7u) << "a failed conversion leaves the colour alone";
  }
}

TEST(Helpers, FormFieldsEncodeValuesOnly) {
  FormFields f;
  f.kentatadd("title", "P\xe4\xe4 & h\xe4nt\xe4");
  f.kentatadd("paymentMethods[]", "1");
  // Values are stored converted, and body() percent-encodes only the values, so names such as
  // "paymentMethods[]" keep their brackets.
  EXPECT_EQ(f.arvot[0], "P\xc3\xa4\xc3\xa4 & h\xc3\xa4nt\xc3\xa4");
  EXPECT_EQ(f.body(), "title=P%C3%A4%C3%A4+%26+h%C3%A4nt%C3%A4&paymentMethods[]=1");
  f.clear();
  EXPECT_TRUE(f.kentat.empty());
  EXPECT_TRUE(f.arvot.empty());
  EXPECT_EQ(f.body(), "");
}

TEST(Helpers, ItemIds) {
  // Digits only and at least eight of them: 8 and 12 pass, 7 does not.
  EXPECT_TRUE(validitemid("12345678"));
  EXPECT_TRUE(validitemid("123456789012"));
  EXPECT_FALSE(validitemid("1234567"));
  EXPECT_FALSE(validitemid("1234a678"));
  EXPECT_FALSE(validitemid(" 12345678"));
  EXPECT_FALSE(validitemid(""));

  // The API form takes the digits after "/items/"; letters there or "/item/" give an empty string.
  EXPECT_EQ(palauta_api_itemid("https://api.tuvora.fi/v1.1/items/123456789/bids"), "123456789");
  EXPECT_EQ(palauta_api_itemid("/items/42"), "42");
  EXPECT_EQ(palauta_api_itemid("/items/abc"), "");
  EXPECT_EQ(palauta_api_itemid("/item/42"), "");

  struct Case {
    const char* text;
    const char* id;
  } cases[] = {
      {"https://www.tuvora.fi/kohteet/hieno-tuoli/123456?ref=x", "123456"},
      {"https://www.tuvora.fi/KOHTEET/Tuoli/654321", "654321"},
      {"/kohteet/123456", "123456"},  // no title part
      {"<a href=\"/Item/Index/Id/777\">", "777"},
      {"show?ItemId=AbC99&x=1", "AbC99"},  // case of the original text
      // "itemid=" wins over "/kohteet/" wherever it stands.
      {"/kohteet/t/1?x&itemid=2", "2"},
      {"https://www.tuvora.fi/haku", ""},
  };
  // Several URL shapes are matched without regard to case, the id keeps its original case, and
  // "itemid=" takes precedence over "/kohteet/".
  for (const auto& c : cases) EXPECT_EQ(palautaitemid(c.text), c.id) << c.text;
}

TEST(Helpers, GridContentWidthSkipsHiddenAndZeroColumns) {
  Grid g(4, 2);
  g.set_col_width(0, 30);
  g.set_col_width(1, -1);
  g.set_col_width(2, 0);
  g.set_col_width(3, 100);
  // Columns of width -1 or 0 are skipped, and each other one adds its width plus 1: 30+1 + 100+1 =
  // 132.
  EXPECT_EQ(grid_content_width(g), 31 + 101);
}

class PictureFile : public ::testing::Test {
 protected:
  // The data folder ends in a separator, since the pictures path is the folder with the name
  // appended.
  void SetUp() override {
    data = tmp.folder();
    pictures = data + "ilmoitustenkuvat";
    std::filesystem::create_directory(pictures);
    touch(pictures + "/kuva1.jpg");
  }
  static void touch(const std::string& path) { std::ofstream(path) << "x"; }
  TempDir tmp;
  std::string data, pictures;
};

TEST_F(PictureFile, ResolvesStoredNames) {
  const std::string found = pictures + "/kuva1.jpg";
  struct Case {
    std::string name, result;
  } cases[] = {
      {"kuva1.jpg", found},                                 // bare name
      {found, found},                                       // full path here
      {"E:\\Vorkalo\\ilmoitustenkuvat\\kuva1.jpg", found},  // written on Windows
      {"c:/Vorkalo/ilmoitustenkuvat/kuva1.jpg", found},     // forward slashes
      {"/elsewhere/gone/kuva1.jpg", found},                 // moved data folder
      {"\\\\server\\share\\kuva1.jpg", found},              // network name
      {"E:\\Vorkalo\\ilmoitustenkuvat\\kuva2.jpg", ""},     // no such file
      {"puuttuva.jpg", ""},
      {"ab", ""},  // two characters
      {"", ""},
      {"E:\\Vorkalo\\ilmoitustenkuvat\\", ""},  // no file part
  };
  // Whatever folder is written, the last file name is looked up in the pictures folder; it is
  // empty when that file is missing, when the name is two characters or fewer, or when there is no
  // file part.
  for (const auto& c : cases)
    EXPECT_EQ(palautakuvatiedosto(pictures, c.name, data), c.result) << c.name;
}

TEST_F(PictureFile, FindsAFileOutsideThePicturesFolderAsWritten) {
  std::filesystem::create_directory(tmp.path() / "muut");
  const std::string other = data + "muut/kuva1.jpg";
  touch(other);
  // A full path that exists outside the pictures folder is returned as written.
  EXPECT_EQ(palautakuvatiedosto(pictures, other, data), other);
}

TEST_F(PictureFile, DriveSwapWhenBothNamesHaveADrive) {
  // A pictures folder with a drive part (as on Windows): "E:" in the name is replaced by
  // the folder's drive, compared without regard to case.
  const std::string drive_folder = data + "C:";
  std::filesystem::create_directories(drive_folder + "/kuvat");
  touch(drive_folder + "/kuvat/vanha.jpg");
  // The name's "e:" differs from the folder's "C:" in both letter and case, yet the result is
  // found under the folder's path.
  const std::string name = data + "e:/kuvat/vanha.jpg";
  EXPECT_EQ(palautakuvatiedosto(drive_folder + "/kuvat", name, data),
            drive_folder + "/kuvat/vanha.jpg");
}
