/*
 * Tests the marketplace picture helpers: the multipart body of a picture upload, and the local
 * file name a listing picture gets from its number and address. It also covers recovering a
 * full-size listing address from a piece of page text, and the progress panel of the queue window.
 */
#include "pictures/marketplace_pictures.h"

#include <gtest/gtest.h>

#include "queue/tform1.h"
#include "test_app.h"

TEST(MarketplacePictures, UploadBodyIsTheMultipartFormOfOneJpeg) {
  // The picture bytes hold a NUL, a CR LF and a dash line, so the length is given explicitly and
  // the body must copy the bytes unchanged.
  const std::string jpeg("\xff\xd8\xff\xe0\0\x10JFIF\r\n--x\xff\xd9", 17);
  const std::string expected =
      "-----------------------------123456789\r\n"
      "Content-Disposition: form-data; name=\"image\"; filename=\"file\"\r\n"
      "Content-Type: image/jpeg\r\n"
      "\r\n" +
      jpeg +
      "\r\n"
      "-----------------------------123456789--\r\n";
  EXPECT_EQ(picture_upload_body(jpeg), expected);
  // The boundary begins with 27 dashes; the delimiter lines add two more, as multipart form data
  // requires.
  EXPECT_EQ(std::string(picture_boundary).find_first_not_of('-'), 27u);
}

// A picture's file follows its address: another address never finds it, whatever slot the
// picture is in.
TEST(MarketplacePictures, PictureFileNamesOnlyFromAllDigitNumbersAndByAddress) {
  TestApp t;
  const std::string folder = t.app->data_folder + "ilmoitustenkuvat/";
  const std::string u1 = "https://kuvat.tuvora.fi/kuvat/1_orig.jpg";
  const std::string u2 = "https://kuvat.tuvora.fi/kuvat/2_orig.jpg";
  const std::string named = listing_picture_file(*t.app, "123456789", u1);
  // rfind from position 0 tests for a prefix: the pictures folder, vki and the listing number.
  EXPECT_EQ(named.rfind(folder + "vki123456789_", 0), 0u) << named;
  // Sixteen characters follow the underscore, then the four-character extension.
  EXPECT_EQ(named.size(), (folder + "vki123456789_").size() + 16 + 4) << named;
  EXPECT_EQ(named.substr(named.size() - 4), ".jpg");
  // The same number and address give the same name again, while a different address or number
  // gives another name.
  EXPECT_EQ(listing_picture_file(*t.app, "123456789", u1), named);
  EXPECT_NE(listing_picture_file(*t.app, "123456789", u2), named);
  EXPECT_NE(listing_picture_file(*t.app, "123456780", u1), named);
  // A number that is empty or holds anything but digits gives no name at all, as does an empty
  // address.
  for (const char* number : {"", "12a", "../../x", "1/2", "123 "})
    EXPECT_EQ(listing_picture_file(*t.app, number, u1), "") << number;
  EXPECT_EQ(listing_picture_file(*t.app, "123", ""), "");
}

TEST(MarketplacePictures, FullSizeAddressFromAPagePiece) {
  const std::string www = "https://www.tuvora.fi/";
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"<a href=\"https://www.tuvora.fi/kohteet/vanha-radio/123456789\">Vanha radio</a>",
       "https://www.tuvora.fi/kohteet/vanha-radio/123456789"},
      {"src=\"//KUVAT.tuvora.fi/KOHTEET/Radio/55_kuva.jpg/small\" alt",
       "https://www.tuvora.fi/kohteet/Radio/55_kuva.jpg"},
      {"/kohteet/a/b>rest", "https://www.tuvora.fi/kohteet/a/b"},
      {"no address here", ""},
  };
  // The address is cut at a quote or a >. A scheme-relative picture address is mapped onto the
  // given site, with the kohteet part lowercased and the trailing /small dropped.
  for (const auto& c : cases) EXPECT_EQ(palautakokourl(www, c.text), c.expected) << c.text;
}

TEST(MarketplacePictures, ProgressPanel) {
  TestApp t;
  TForm1& f = t.app->form1();
  EXPECT_FALSE(f.progress.visible);
  EXPECT_EQ(f.progressstop.caption, "Pys\xe4yt\xe4");
  // Passing false leaves the stop button disabled.
  f.naytapaneeli1("Otsikko", 7, false);
  EXPECT_TRUE(f.progress.visible);
  EXPECT_FALSE(f.progressstop.enabled);
  EXPECT_EQ(f.prog.max, 7);
  EXPECT_EQ(f.progresstitle.caption, "Otsikko");
  f.prog.position = 3;
  // Stopping sets the app's stop flag and resets the bar to zero.
  f.progressstopClick();
  EXPECT_TRUE(t.app->stop_flag);
  EXPECT_EQ(f.prog.position, 0);
  // Hiding the panel enables the stop button again.
  f.piilotapaneeli();
  EXPECT_FALSE(f.progress.visible);
  EXPECT_TRUE(f.progressstop.enabled);
}
