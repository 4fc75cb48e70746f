#include "pictures/marketplace_pictures.h"

#include <gtest/gtest.h>

#include "queue/tform1.h"
#include "test_app.h"

TEST(MarketplacePictures, UploadBodyIsTheMultipartFormOfOneJpeg) {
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
  EXPECT_EQ(std::string(picture_boundary).find_first_not_of('-'), 27u);
}

TEST(MarketplacePictures, PictureFileNamesOnlyFromAllDigitNumbers) {
  TestApp t;
  const std::string folder = t.app->data_folder + "ilmoitustenkuvat/";
  const struct {
    const char* number;
    int n;
    std::string expected;
  } cases[] = {
      {"123456789", 1, folder + "vki123456789_1.jpg"},
      {"1", 5, folder + "vki1_5.jpg"},
      {"", 1, ""},
      {"12a", 1, ""},
      {"../../x", 1, ""},
      {"1/2", 1, ""},
      {"123 ", 1, ""},
      {"123", 0, ""},
      {"123", 6, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(listing_picture_file(*t.app, c.number, c.n), c.expected) << c.number << " " << c.n;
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
  for (const auto& c : cases) EXPECT_EQ(palautakokourl(www, c.text), c.expected) << c.text;
}

TEST(MarketplacePictures, ProgressPanel) {
  TestApp t;
  TForm1& f = t.app->form1();
  EXPECT_FALSE(f.progress.visible);
  EXPECT_EQ(f.progressstop.caption, "Pys\xe4yt\xe4");
  f.naytapaneeli1("Otsikko", 7, false);
  EXPECT_TRUE(f.progress.visible);
  EXPECT_FALSE(f.progressstop.enabled);
  EXPECT_EQ(f.prog.max, 7);
  EXPECT_EQ(f.progresstitle.caption, "Otsikko");
  f.prog.position = 3;
  f.progressstopClick();
  EXPECT_TRUE(t.app->stop_flag);
  EXPECT_EQ(f.prog.position, 0);
  f.piilotapaneeli();
  EXPECT_FALSE(f.progress.visible);
  EXPECT_TRUE(f.progressstop.enabled);
}
