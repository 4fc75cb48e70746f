// Texts handed to the editor page and read back, and the preview page.
#include "html/description_html.h"

#include <gtest/gtest.h>

// Text without markup gets <br> for each CR LF; in the marked-up cases each CR LF or lone CR
// becomes one space, and quotes, backslashes and high bytes pass unchanged.
TEST(DescriptionHtml, TextToTheEditor) {
  struct Case {
    const char* description;
    const char* expected;
  };
  const Case cases[] = {
      {"rivi 1\r\nrivi 2", "rivi 1<br>rivi 2"},
      {"<P>rivi 1\r\nrivi 2</P>", "<P>rivi 1 rivi 2</P>"},
      {"a<br>\r\nb", "a<br> b"},
      {"<DIV>x</DIV>\rloppu", "<DIV>x</DIV> loppu"},
      {"12\" LP \\ \"hyv\xe4\"", "12\" LP \\ \"hyv\xe4\""},
  };
  for (const Case& c : cases) EXPECT_EQ(editor_text(c.description), c.expected) << c.description;
}

TEST(DescriptionHtml, ScriptStringKeepsEveryCharacter) {
  EXPECT_EQ(js_string("12\" LP \\ '<RV>'\r\n\t\xe4\x80"),
            "\"12\\\" LP \\\\ '\\u003cRV>'\\r\\n\\t\\u00e4\\u20ac\"");
  EXPECT_EQ(js_string(""), "\"\"");
  // Length 3 keeps the NUL inside the string; a plain literal would end at it.
  EXPECT_EQ(js_string(std::string("a\0b", 3)), "\"a\\u0000b\"");
}

// Characters with a single-byte form become that byte and others become a decimal reference
// (U+03A9 is 937); malformed or cut UTF-8 is kept byte for byte.
TEST(DescriptionHtml, TextFromTheEditor) {
  struct Case {
    std::string utf8;
    std::string expected;
  };
  const Case cases[] = {
      {"<p>\"12\\\" &amp; <RV></p>", "<p>\"12\\\" &amp; <RV></p>"},
      {"h\xc3\xa4t\xc3\xa4 \xe2\x82\xac", "h\xe4t\xe4 \x80"},               // ä, €
      {"\xce\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80", "&#937; \x97 &#128512;"},  // Ω, em dash, emoji
      {"\xe4\xff", "\xe4\xff"},                                             // stray bytes kept
      {"\xe2\x82", "\xe2\x82"},                                             // cut sequence
      // The soft hyphen comes back as the editor gives it, a character: the markers of a
      // bulk addition are "&shy;" again.
      {"Kirja\xc2\xad"
       "ALE\xc2\xad</p>",
       "Kirja&shy;ALE&shy;</p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(from_editor(c.utf8), c.expected) << c.utf8;
}

// Non-ASCII bytes are turned into UTF-8 before they are percent-encoded.
TEST(DescriptionHtml, FileAddresses) {
  EXPECT_EQ(file_url("/home/a/kuvat/kuva 1.jpg"), "file:///home/a/kuvat/kuva%201.jpg");
  EXPECT_EQ(file_url("/tmp/\xe4#?%\".jpg"), "file:///tmp/%C3%A4%23%3F%25%22.jpg");
}

// Replacement works on the original page only, so "description" and "quantity" put in by other
// keys stay as they are.
TEST(DescriptionHtml, PlaceholdersAreReplacedOnce) {
  const std::string page = "<H1>title</H1><P>description</P><P>quantity</P>";
  EXPECT_EQ(fill_placeholders(page, {{"quantity", "2"},
                                     {"title", "Kuvaus: description & title"},
                                     {"description", "quantity"}}),
            "<H1>Kuvaus: description & title</H1><P>quantity</P><P>2</P>");
  EXPECT_EQ(fill_placeholders("x", {{"missing", "y"}}), "x");
  const std::string t = preview_template();
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 65);
  EXPECT_NE(t.find("<TD width=\"60\" height=\"60\" ALIGN=\"CENTER\">imagefile5</TD>\r\n</TR>"),
            std::string::npos);
}
