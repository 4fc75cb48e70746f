// Picture host answers and the HTML built from them: only checked addresses and names
// reach a description, and a host's own markup never does.
#include "pictures/picture_hosts.h"

#include <gtest/gtest.h>

// The answer holds six values: A1 twice, with the tag once in capitals, a link to a foreign host,
// B2 with extra event attributes, a javascript: link, and C3 on a subdomain of the given domain.
TEST(PictureHostAnswers, AijaaLinksAreRebuiltFromCheckedAddresses) {
  const std::string o = "http://127.0.0.1:8080";
  const std::string answer = "<input value='<a href=\"" + o +
                             "/aijaa/v/A1\" target=_blank><img src=\"" + o +
                             "/aijaa/t/A1.jpg\"></a>'>"
                             "<input value='<A HREF=\"" +
                             o + "/aijaa/v/A1\" target=_blank><img src=\"" + o +
                             "/aijaa/t/A1.jpg\"></a>'>"  // the same picture again
                             "<input value='<a href=\"http://evil.example/v/x\"><img src=\"" +
                             o +
                             "/t/x.jpg\"></a>'>"
                             "<input value='<a href=\"" +
                             o + "/aijaa/v/B2\" onclick=alert(1)><img src=\"" + o +
                             "/aijaa/t/B2.jpg\" onerror=x></a>'>"
                             "<input value='<a href=\"javascript:alert(1)\"><img src=\"" +
                             o +
                             "/t/y.jpg\"></a>'>"
                             "<input value='<a href=\"https://cdn.aijaa.com/v/C3\"><img "
                             "src=\"https://cdn.aijaa.com/t/C3.jpg\"></a>'>";
  // The last argument decides whether the rebuilt link carries target="_blank", as the call below
  // with false shows.
  const auto pieces = read_aijaa_answer(answer, o, "aijaa.com", true);
  // Only three pieces are kept: the repeated A1 counts once, and the foreign host and the
  // javascript: address give nothing.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], "<a href=\"" + o + "/aijaa/v/A1\" target=\"_blank\"><img src=\"" + o +
                           "/aijaa/t/A1.jpg\"></a>");
  // Extra attributes of the host's markup are gone.
  EXPECT_EQ(pieces[1], "<a href=\"" + o + "/aijaa/v/B2\" target=\"_blank\"><img src=\"" + o +
                           "/aijaa/t/B2.jpg\"></a>");
  // An address on a subdomain of the given domain is accepted even though it is not below the own
  // address o.
  EXPECT_NE(pieces[2].find("https://cdn.aijaa.com/t/C3.jpg"), std::string::npos);
  EXPECT_EQ(read_aijaa_answer(answer, o, "aijaa.com", false)[0].find("target"), std::string::npos);
  // An answer without any value='...' yields no pieces rather than an error piece.
  EXPECT_TRUE(read_aijaa_answer("<html>virhe</html>", o, "aijaa.com", true).empty());
  // "evilaijaa.com" is not a host of aijaa.com.
  EXPECT_TRUE(read_aijaa_answer("value='<a href=\"http://evilaijaa.com/v/1\"><img "
                                "src=\"http://evilaijaa.com/t/1.jpg\"></a>'",
                                o, "aijaa.com", true)
                  .empty());
}

// The hash is read only from the "hash" member, never from "deletehash", and only when it is
// letters and digits.
TEST(PictureHostAnswers, ImgurHashIsTheExactMemberOfLettersAndDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"data":{"hash":"AbC12x","deletehash":"Zz9"}})", "AbC12x"},
      {R"({"data":{"deletehash":"Zz9","hash" : "Qw3"}})", "Qw3"},
      {R"({"data":{"deletehash":"Zz9"}})", ""},
      {R"({"data":{"hash":"a\"><script>"}})", ""},
      {R"({"data":{"hash":""}})", ""},
      {"hash:AbC", ""},
  };
  // Spaces around the colon are allowed. A missing or empty hash, quotes or markup in it, or an
  // answer that is not JSON all give an empty string.
  for (auto [answer, hash] : cases) EXPECT_EQ(read_imgur_hash(answer), hash) << answer;
  // With the flag set, the thumbnail at width 150 links to the page prefix plus the hash. Without
  // it, only the image at the image prefix plus hash and ".jpg" remains.
  EXPECT_EQ(imgur_piece("https://p/", "https://i/", "AbC12x", true),
            "<a href=\"https://p/AbC12x\"><img src=\"https://i/AbC12x.jpg\" width=\"150\"></a>");
  EXPECT_EQ(imgur_piece("https://p/", "https://i/", "AbC12x", false),
            "<img src=\"https://i/AbC12x.jpg\">");
}

TEST(PictureHostAnswers, NamesEndingInJpgAreReadAndChecked) {
  int rejected = 0;
  // Names arrive run together, and each is cut after its ".jpg", in either case. The counter stays
  // 0 when every name passes.
  EXPECT_EQ(read_jpg_names("a1.jpgb2.JPG", &rejected),
            (std::vector<std::string>{"a1.jpg", "b2.JPG"}));
  EXPECT_EQ(rejected, 0);
  // CR and LF between names are skipped, and the counter argument may be left out.
  EXPECT_EQ(read_jpg_names("x_1.jpg\r\ny-2.jpg\r\n"),
            (std::vector<std::string>{"x_1.jpg", "y-2.jpg"}));
  // The markup fragment ends in ".jpg" but is refused and counted once, and the name after it is
  // still read.
  EXPECT_EQ(read_jpg_names("\"><script>alert(1)</script>.jpgok.jpg", &rejected),
            (std::vector<std::string>{"ok.jpg"}));
  EXPECT_EQ(rejected, 1);
  // Slashes and dots that climb folders make the name fail, so nothing is returned.
  EXPECT_TRUE(read_jpg_names("../../etc/passwd.jpg").empty());
  // An answer without any ".jpg" gives an empty list.
  EXPECT_TRUE(read_jpg_names("Virheellinen salasana").empty());
}

// The own server's script may answer names in folders below its own, never above it.
TEST(PictureHostAnswers, OwnServerNamesMayHaveFolders) {
  const struct {
    const char* answer;
    std::vector<std::string> names;
    int rejected;
  } cases[] = {
      {"kuvat/o1.jpg\r\nkuvat/2024/o2.JPG", {"kuvat/o1.jpg", "kuvat/2024/o2.JPG"}, 0},
      {"o1.jpg", {"o1.jpg"}, 0},
      {"../o1.jpg", {}, 1},
      {"kuvat/../../o1.jpg", {}, 1},
      {"/etc/o1.jpg", {}, 1},
      {"kuvat//o1.jpg", {}, 1},
      {"kuvat/./o1.jpg", {}, 1},
      {"kuvat/o1.jpgkuvat/a b.jpg", {"kuvat/o1.jpg"}, 1},
  };
  for (const auto& c : cases) {
    // The counter starts at -1, so each case also shows that the call writes it.
    int rejected = -1;
    // The third argument true allows folder parts. A leading slash, "..", ".", an empty part or a
    // space is refused and counted, while later good names are still read.
    EXPECT_EQ(read_jpg_names(c.answer, &rejected, true), c.names) << c.answer;
    EXPECT_EQ(rejected, c.rejected) << c.answer;
  }
  // The other hosts answer plain names only.
  EXPECT_TRUE(read_jpg_names("kuvat/o1.jpg").empty());
}

TEST(PictureHostAnswers, PiecesAndTheirBreaks) {
  // The title's quotes become &quot; in alt. With both flags true, the link carries rel="nofollow"
  // and target="_blank", and the thumbnail comes from t/ while the link goes to kuva/.
  EXPECT_EQ(tuvorakuva_piece("https://k/", "a1.jpg", "Kuvat \"K\"", true, true),
            "<a href=\"https://k/kuva/a1.jpg\" rel=\"nofollow\" target=\"_blank\"><img "
            "alt=\"Kuvat &quot;K&quot;\" src=\"https://k/t/a1.jpg\" /></a>");
  // The preview name is the stem plus "p.jpg" whatever the case of the extension: "x.JPG" gives
  // "xp.jpg".
  EXPECT_EQ(own_server_piece("https://o/k/", "x.JPG", false),
            "<a href=\"https://o/k/x.JPG\"><img src=\"https://o/k/xp.jpg\"></a>");

  const std::vector<std::string> six(6, "I");
  // With mode 2 and 3 per row, a break follows each third piece, so six pieces give two rows.
  EXPECT_EQ(join_pieces(six, 2, 3), "III<BR>III<BR>");
  // A count of 0 per row puts no breaks at all.
  EXPECT_EQ(join_pieces(six, 2, 0), "IIIIII");
  // Mode 0 wraps every piece in its own paragraph and ignores the count.
  EXPECT_EQ(join_pieces({"A", "B"}, 0, 3), "<P>A</P><P>B</P>");
  // Mode 1 puts a break after each piece whatever the count.
  EXPECT_EQ(join_pieces({"A", "B"}, 1, 3), "A<BR>B<BR>");
}
