#include "util/text.h"

#include <gtest/gtest.h>

TEST(Text, Cp1252ToUtf8MapsTheHighRange) {
  struct Case {
    std::string cp1252, utf8;
  } cases[] = {
      {"abc", "abc"},
      {"\xe4\xf6\xe5\xc4\xd6\xc5", "\xc3\xa4\xc3\xb6\xc3\xa5\xc3\x84\xc3\x96\xc3\x85"},
      {"\x80", "\xe2\x82\xac"},                    // euro sign
      {"\x93x\x94", "\xe2\x80\x9cx\xe2\x80\x9d"},  // curly quotes
      {"\x8a\x9f", "\xc5\xa0\xc5\xb8"},            // S caron, Y diaeresis
      {"\x81", "\xc2\x81"},                        // unassigned byte keeps its C1 control
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp1252_to_utf8(c.cp1252), c.utf8);
    EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252);
  }
}

TEST(Text, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = cp1252_to_utf8(all);
  EXPECT_TRUE(is_valid_utf8(utf8));
  EXPECT_EQ(utf8_to_cp1252(utf8), all);
}

TEST(Text, Utf8WithoutCp1252FormOrInvalid) {
  EXPECT_EQ(utf8_to_cp1252("\xe2\x82\xac 5"), "\x80 5");
  EXPECT_EQ(utf8_to_cp1252("\xe4\xb8\xad"), "?");        // CJK letter
  EXPECT_EQ(utf8_to_cp1252("\xf0\x9f\x98\x80!"), "?!");  // emoji, four bytes
  EXPECT_EQ(utf8_to_cp1252("\xc2\x80"), "?");            // C1 control with no byte
  // Not UTF-8: the bytes are taken as Latin-1.
  EXPECT_EQ(utf8_to_cp1252("p\xe4iv\xe4"), "p\xe4iv\xe4");
  EXPECT_EQ(utf8_to_cp1252("\xc3"), "\xc3");                  // truncated sequence
  EXPECT_EQ(utf8_to_cp1252("\xc0\xaf"), "\xc0\xaf");          // overlong "/"
  EXPECT_EQ(utf8_to_cp1252("\xed\xa0\x80"), "\xed\xa0\x80");  // surrogate
}

TEST(Text, IsValidUtf8) {
  EXPECT_TRUE(is_valid_utf8(""));
  EXPECT_TRUE(is_valid_utf8("\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("\xe4"));
  EXPECT_FALSE(is_valid_utf8("\xe2\x82"));
  EXPECT_FALSE(is_valid_utf8("\xc1\xbf"));
  EXPECT_FALSE(is_valid_utf8("\xf4\x90\x80\x80"));  // above U+10FFFF
}

TEST(Text, LetterCaseOfCp1252) {
  EXPECT_EQ(lower_cp1252("AbC \xc4\xd6\xc5\xc9 \x8a\x8c\x8e\x9f"),
            "abc \xe4\xf6\xe5\xe9 \x9a\x9c\x9e\xff");
  EXPECT_EQ(upper_cp1252("abc \xe4\xf6\xe5\xe9 \x9a\x9c\x9e\xff"),
            "ABC \xc4\xd6\xc5\xc9 \x8a\x8c\x8e\x9f");
  // Multiplication and division signs, sharp s and digits are not letters with a pair.
  EXPECT_EQ(lower_cp1252("\xd7\xf7\xdf"
                         "1"),
            "\xd7\xf7\xdf"
            "1");
  EXPECT_EQ(upper_cp1252("\xd7\xf7\xdf"
                         "1"),
            "\xd7\xf7\xdf"
            "1");
}

// Paths keep every byte through the core: Windows-1252 letters as themselves, everything
// else escaped and given back unchanged.
TEST(Text, PathsSurviveTheCoreWhateverTheirBytes) {
  const std::string paths[] = {"/home/anna/Ty\xc3\xb6kansio",
                               "/home/\xc5\x81ukasz/\xe2\x82\xac",
                               "/a/\xff\xfe/b",
                               "/\xc2\x81\x81"
                               "000041",
                               "/\xc2\x8d\x8d"
                               "41",
                               "/\xf0\x9f\x98\x80/x",
                               "/\xed\xa0\x80"};
  for (const std::string& p : paths) EXPECT_EQ(path_to_os(path_from_os(p)), p) << p;
  EXPECT_EQ(path_from_os("/home/Ty\xc3\xb6kansio/"), "/home/Ty\xf6kansio/");
  EXPECT_EQ(path_from_os("\xc5\x81"),
            "\x81"
            "000141");
  // Texts made by the program itself go out as UTF-8.
  EXPECT_EQ(path_to_os("ilmoitustenkuvat/P\xf6yt\xe4.jpg"),
            "ilmoitustenkuvat/P\xc3\xb6yt\xc3\xa4.jpg");
}
