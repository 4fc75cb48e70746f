// The picture window: folder listing, processing and turning, text and logo placement,
// the link with the settings window and the hand-over to the listing editor.
#include "pictures/tform4.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/tform7.h"
#include "editor/tform2.h"
#include "picture_test_util.h"
#include "pictures/decode.h"
#include "pictures/jpeg_write.h"
#include "pictures/text_render.h"
#include "test_app.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// t is declared first, so the app exists before w, e and folder are initialised from it. Members
// are built in declaration order.
class PictureWindow : public ::testing::Test {
 protected:
  TestApp t;
  TForm4& w = t.app->form4();
  TForm2& e = t.app->form2();
  std::string folder = t.app->data_folder + "kuvat/";

  // The picture folder is created before each test so that photo() can write into it.
  void SetUp() override { create_folder(folder); }

  // A JPEG of the given size whose left half is red and right half blue.
  std::string photo(const std::string& name, int width, int height) {
    // The left half is x < width / 2, so with an odd width the middle column is blue.
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) b.set_pixel(x, y, x < width / 2 ? clRed : rgb(0, 0, 255));
    EXPECT_TRUE(write_jpeg(b, folder + name));
    return folder + name;
  }
  // swChange lists the folder and twChange loads the selected entry. If name is not listed,
  // item_index keeps its earlier value.
  void choose(const std::string& name) {
    w.swChange(folder);
    for (std::size_t i = 0; i < w.tw.items.size(); ++i)
      if (w.tw.items[i] == name) w.tw.item_index = static_cast<int>(i);
    w.twChange();
  }
};
}  // namespace

// Hidden files, non-picture extensions, a directory and a FIFO named like pictures are all left
// out. "Z.gif" sorts after "c.tiff", so the sort ignores letter case.
TEST(PictureWindowFiles, ListsOnlyRegularPictureFilesSortedByName) {
  TempDir dir;
  const auto touch = [&](const std::string& name) { std::ofstream(dir.path() / name) << "x"; };
  for (const char* name : {"b.PNG", "a.jpg", "c.tiff", "notes.txt", ".hidden.jpg", "Z.gif"})
    touch(name);
  std::filesystem::create_directory(dir.path() / "folder.jpg");
  ASSERT_EQ(mkfifo((dir.path() / "pipe.jpg").c_str(), 0600), 0);
  EXPECT_EQ(list_picture_files(dir.folder()),
            (std::vector<std::string>{"a.jpg", "b.PNG", "c.tiff", "Z.gif"}));

  // The icon follows the extension in either case. An unknown extension, or a name that is only
  // "jpg" with no dot, gives 0.
  const std::pair<const char*, int> icons[] = {{"x.JPEG", 1}, {"x.jpg", 1},  {"x.bmp", 2},
                                               {"x.TIF", 3},  {"x.tiff", 3}, {"x.png", 4},
                                               {"x.gif", 4},  {"x.psd", 0},  {"jpg", 0}};
  for (auto [name, icon] : icons) EXPECT_EQ(picture_icon(name), icon) << name;
}

// A folder and a file named with characters outside Windows-1252 are listed, and the name
// listed reaches the file.
TEST(PictureWindowFiles, NamesOutsideWindows1252AreListedAndOpen) {
  TempDir dir;
  const std::string utf8_folder = dir.folder() + "\xce\xa9-kuvat";  // Ω
  std::filesystem::create_directory(utf8_folder);
  std::ofstream(utf8_folder + "/\xe2\x82\xac \xd0\x96.jpg") << "x";  // € Ж
  // The UTF-8 folder name is converted with path_from_os. The listed name must still open through
  // file_exists, so the conversion has to reach the same file again.
  const std::string folder = path_from_os(utf8_folder);
  const auto names = list_picture_files(folder);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].substr(0, 2), "\x80 ");  // € has a Windows-1252 form
  EXPECT_TRUE(file_exists(folder + "/" + names[0]));
}

TEST(PictureWindowFiles, TurnsMovePixelsAsTheQuarterTurnsSay) {
  Bitmap b(3, 2);
  // Each pixel encodes its own x and y, so every pixel in the 3 x 2 picture is distinct. A quarter
  // turn clockwise moves (x, y) to (height-1-y, x); for example (0,0) lands at (1,0) in the 2 x 3
  // result.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.set_pixel(x, y, rgb(x, y, 7));
  Bitmap cw = b;
  turn_picture(cw, 1);
  ASSERT_EQ(std::pair(cw.width, cw.height), std::pair(2, 3));
  Bitmap ccw = b;
  turn_picture(ccw, 3);
  Bitmap half = b;
  turn_picture(half, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(cw.pixel(2 - 1 - y, x), b.pixel(x, y));
      EXPECT_EQ(ccw.pixel(y, 3 - 1 - x), b.pixel(x, y));
      EXPECT_EQ(half.pixel(3 - 1 - x, 2 - 1 - y), b.pixel(x, y));
    }
  Bitmap round = b;
  // Four quarter turns must give back the original bytes exactly.
  for (int i = 0; i < 4; ++i) turn_picture(round, 1);
  EXPECT_EQ(round.pixels, b.pixels);
}

TEST_F(PictureWindow, ProcessesTurnsAndReportsTheSizes) {
  photo("big.jpg", 2000, 1500);
  choose("big.jpg");
  ASSERT_TRUE(w.picture_loaded);
  EXPECT_TRUE(w.Button1.enabled);
  EXPECT_EQ(w.He1[0], "Alkuper\xe4inen koko: 2000 x 1500");
  // 2000 x 1500 is shrunk to 1200 x 900, keeping 4:3, and the preview is 400 x 300.
  EXPECT_EQ(w.He1[1], "Muutettu: 1200 x 900");
  EXPECT_EQ(w.He1[2], "Kuvassa: 400 x 300");

  w.Kierra1Click();
  EXPECT_EQ(w.rotation, 1);
  EXPECT_EQ(w.He1[0], "Alkuper\xe4inen koko: 2000 x 1500");
  // After a turn the height stays at 900 and the width becomes 900 * 1500 / 2000 = 675. The
  // preview is 225, a third of that, to fit its height of 300.
  EXPECT_EQ(w.He1[1], "Muutettu: 675 x 900");
  EXPECT_EQ(w.img1.width, 225);
  EXPECT_EQ(w.img1_left, 88);  // (400 - 225) / 2, half to even
  // Turned clockwise, the red left half is now on top.
  Bitmap result;
  ASSERT_TRUE(decode_jpeg(w.result_jpeg, result, max_decoded_pixels));
  EXPECT_EQ(std::pair(result.width, result.height), std::pair(675, 900));
  // The low byte of pixel() is red and the bits from 16 up are blue. The top of the middle column
  // must be red and its bottom blue.
  EXPECT_GT(result.pixel(337, 100) & 0xFF, 200u);
  EXPECT_GT(result.pixel(337, 800) >> 16, 200u);

  // Three more turns complete a full circle back to 0. Kierra2 turns the other way, so from 0 it
  // wraps to 3.
  for (int i = 0; i < 3; ++i) w.Kierra1Click();
  EXPECT_EQ(w.rotation, 0);
  EXPECT_EQ(w.He1[1], "Muutettu: 1200 x 900");
  w.Kierra2Click();
  EXPECT_EQ(w.rotation, 3);
}

TEST_F(PictureWindow, ADamagedFileIsRefusedAndNothingCanBeHandedOver) {
  std::string bytes;
  read_file(picture_fixture("damaged.jpg"), bytes);
  write_file_atomic(folder + "damaged.jpg", bytes);
  choose("damaged.jpg");
  // A damaged file shows the error, keeps the hand-over button off and still marks processing as
  // done, so nothing waits on it. The double-click then hands nothing to the editor.
  EXPECT_EQ(t.dialogs.last(), "Kuva virhe!");
  EXPECT_FALSE(w.picture_loaded);
  EXPECT_FALSE(w.Button1.enabled);
  EXPECT_TRUE(w.processing_done);
  w.twDblClick();
  EXPECT_EQ(e.picture_count, 0);
}

TEST_F(PictureWindow, TextOutsideThePictureGoesToTheFarEdge) {
  ASSERT_FALSE(overlay_font_file().empty());
  photo("p.jpg", 1200, 900);
  w.kuvateksti.text = "Kauppa";
  w.kuvafontti.text = "40";
  choose("p.jpg");
  const PictureSize text = text_size("Kauppa", 40);
  // The default position is the bottom-right corner.
  EXPECT_EQ(w.Edit3.text, std::to_string(1200 - text.width));
  EXPECT_EQ(w.Edit4.text, std::to_string(900 - text.height));
  // A value too large, a negative value and a non-number all fall back to that same corner value.
  for (const char* typed : {"9999", "-5", "abc"}) {
    w.Edit3.text = typed;
    w.apply_text_fields();
    EXPECT_EQ(w.Edit3.text, std::to_string(1200 - text.width)) << typed;
  }
  w.logonpaikka.item_index = 4;
  w.logonpaikkaChange();
  // Index 4 centres the text at half the picture minus half the text.
  EXPECT_EQ(w.Edit3.text, std::to_string(600 - text.width / 2));
  EXPECT_EQ(w.Edit4.text, std::to_string(450 - text.height / 2));

  // A text wider than the picture starts at its left edge when drawn, without a crash.
  w.kuvateksti.text = "WWWWWWWWWWWWWWWWWWWW";
  w.kuvafontti.text = "254";
  w.logonpaikka.item_index = 2;
  w.logonpaikkaChange();
  // A 20-W text at size 254 is wider than the picture, so its X goes negative. The result must
  // still be drawn and encoded.
  EXPECT_LT(kokonaisluvuksi(w.Edit3.text), 0);
  EXPECT_FALSE(w.result_jpeg.empty());
}

TEST_F(PictureWindow, TextTabAndSettingsLogoPageStayInStep) {
  LogoPage& page = t.app->form7().logo_page;
  w.kuvateksti.text = "Myyja";
  w.kuvafontti.text = "300";
  w.kuvatekstiv.item_index = 9;
  w.apply_text_fields();
  // 300 is held to 254 on both forms. Below, a non-number falls back to 30.
  EXPECT_EQ(w.kuvafontti.text, "254");
  EXPECT_EQ(page.kuvateksti.text, "Myyja");
  EXPECT_EQ(page.kuvafontti.text, "254");
  EXPECT_EQ(page.kuvatekstiv.item_index, 9);
  w.kuvafontti.text = "x";
  w.apply_text_fields();
  EXPECT_EQ(w.kuvafontti.text, "30");
  w.kuvatekstil.position = 128;
  w.kuvatekstilChange();
  EXPECT_EQ(page.kuvatekstil.text, "50");

  // Changes also flow from the settings page back into the picture window.
  page.logonpaikka.item_index = 0;
  page.logonpaikkaChange();
  EXPECT_EQ(w.logonpaikka.item_index, 0);
  page.kuvateksti.text = "Toinen";
  page.kuvatekstiExit();
  EXPECT_EQ(w.kuvateksti.text, "Toinen");
}

TEST_F(PictureWindow, LogoWidthIsHeldBetweenTwentyAndThePictureWidth) {
  photo("p.jpg", 800, 600);
  // A wide, low logo: its height must not round to nothing.
  Bitmap logo(400, 12);
  logo.fill(clRed);
  ASSERT_TRUE(write_jpeg(logo, folder + "logo.jpg"));
  choose("p.jpg");
  // The next file dialog answers with this file.
  t.dialogs.files.push_back({true, folder + "logo.jpg", 1});
  w.Button3Click();
  ASSERT_EQ(w.Edit9.text, folder + "logo.jpg");
  // The 400 x 12 logo is scaled to 300 wide on the 800-wide picture and placed at its right edge,
  // 800 - 300.
  EXPECT_EQ(w.scaled_logo.width, 300);
  EXPECT_EQ(w.Edit11.text, std::to_string(800 - 300));

  const std::pair<const char*, const char*> cases[] = {
      {"10", "20"}, {"-5", "20"}, {"5000", "800"}, {"abc", "300"}, {"120", "120"}};
  for (auto [typed, kept] : cases) {
    w.Edit10.text = typed;
    w.Edit10Exit();
    EXPECT_EQ(w.Edit10.text, kept) << typed;
    EXPECT_EQ(w.scaled_logo.width, kokonaisluvuksi(kept)) << typed;
    EXPECT_GE(w.scaled_logo.height, 1) << typed;
  }
  w.Edit11.text = "-3";
  w.Edit11Exit();
  // The logo's X cannot go below 0, and its Y is held to the picture height of 600.
  EXPECT_EQ(w.Edit11.text, "0");
  w.Edit12.text = "9999";
  w.Edit12Exit();
  EXPECT_EQ(w.Edit12.text, "600");

  // A logo that does not decode is refused and forgotten.
  t.dialogs.files.push_back({true, picture_fixture("damaged.jpg"), 1});
  w.Button3Click();
  EXPECT_EQ(t.dialogs.last(), "Kuva virhe!");
  // A logo that fails to decode clears the logo path field.
  EXPECT_TRUE(w.Edit9.text.empty());
}

TEST_F(PictureWindow, HandsPicturesToTheEditorOneAfterAnother) {
  photo("a.jpg", 640, 480);
  photo("b.jpg", 640, 480);
  w.BringToFront();
  choose("a.jpg");
  // Handing over hides the window and gives the editor a copy whose file name begins with "vki".
  // The next button stays on while more files remain.
  w.Button1Click();
  EXPECT_FALSE(w.visible);
  ASSERT_EQ(e.picture_count, 1);
  const std::string first = e.picture_files[0];
  EXPECT_TRUE(file_exists(first));
  EXPECT_EQ(e.image.text, first);
  EXPECT_EQ(file_name_of(first).substr(0, 3), "vki");
  EXPECT_TRUE(e.seuraavakuva.enabled);
  Bitmap written;
  ASSERT_TRUE(openpicture(first, written));
  EXPECT_EQ(std::pair(written.width, written.height), std::pair(640, 480));

  // "Lisää seuraava" in the editor takes the next file; after the last the button goes off.
  e.seuraavakuvaClick();
  ASSERT_EQ(e.picture_count, 2);
  EXPECT_NE(e.picture_files[1], first);
  EXPECT_EQ(w.tw.item_index, 1);
  EXPECT_FALSE(e.seuraavakuva.enabled);
  e.seuraavakuva.enabled = true;
  e.seuraavakuvaClick();
  EXPECT_EQ(e.picture_count, 2);
  EXPECT_FALSE(e.seuraavakuva.enabled);
}

TEST_F(PictureWindow, AResultThatCannotBeWrittenIsReported) {
  photo("a.jpg", 640, 480);
  choose("a.jpg");
  // With both the pictures folder and the temp folder missing, the result cannot be saved. The
  // message is shown and nothing is handed over.
  std::filesystem::remove_all(cp1252_to_utf8(t.app->data_folder + "ilmoitustenkuvat"));
  t.app->temp_folder = folder + "missing/";
  w.Button1Click();
  EXPECT_NE(t.dialogs.last().find("Kuvaa ei voitu tallentaa"), std::string::npos);
  EXPECT_EQ(e.picture_count, 0);
}

TEST_F(PictureWindow, WaitsForProcessingAtMostTwelveSeconds) {
  photo("a.jpg", 640, 480);
  choose("a.jpg");
  w.processing_done = false;  // as if a large file were still on its way
  int runs = 0;
  // The hook runs on each pump call and finishes processing on the third, so the click waits
  // through two pumps and then hands over.
  t.pump.hook = [&] {
    if (++runs == 3) w.processing_done = true;
  };
  w.Button1Click();
  EXPECT_EQ(e.picture_count, 1);

  // With no hook, processing never finishes. The click gives up without handing over and sets
  // processing_done again.
  w.processing_done = false;
  t.pump.hook = nullptr;
  w.Button1Click();
  EXPECT_EQ(e.picture_count, 1);
  EXPECT_TRUE(w.processing_done);  // the click can be repeated
}

TEST_F(PictureWindow, RemembersTheFolderOnlyWhenItIsARealOne) {
  // A saved folder that does not exist is ignored.
  w.picture_folder_setting = "C:\\kuvat";
  w.FormShow();
  EXPECT_TRUE(w.current_folder.empty());

  photo("a.jpg", 640, 480);
  // The saved folder without its trailing slash becomes current_folder with the slash, is listed,
  // and the setting is cleared. The settings collectors still store it back without the slash.
  w.picture_folder_setting = folder.substr(0, folder.size() - 1);
  w.FormShow();
  EXPECT_EQ(w.current_folder, folder);
  EXPECT_EQ(w.tw.items, (std::vector<std::string>{"a.jpg"}));
  EXPECT_TRUE(w.picture_folder_setting.empty());

  SettingsStore store;
  for (auto& collect : t.app->settings.collectors) collect(store);
  EXPECT_EQ(store.picture.picture_folder_setting, folder.substr(0, folder.size() - 1));
}

TEST_F(PictureWindow, TheEditorsTitleHandsOverTheFileNamedAsIt) {
  photo("Punainen tuoli.JPG", 320, 240);
  photo("sohva.jpg", 320, 240);
  w.swChange(folder);
  // The title must match a whole file name without its extension. "sohvapöytä" does not pick
  // "sohva.jpg" by prefix.
  e.Title.text = "sohvap\xf6yt\xe4";
  e.TitleExit();
  EXPECT_EQ(e.picture_count, 0);
  e.Title.text = "PUNAINEN TUOLI";  // letter case does not matter
  e.TitleExit();
  ASSERT_EQ(e.picture_count, 1);
  EXPECT_EQ(w.tw.item_index, 0);
  EXPECT_TRUE(file_exists(e.picture_files[0]));
}
