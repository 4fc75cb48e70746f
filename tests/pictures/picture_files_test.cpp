/*
 * Tests the picture file pipeline. It covers random free file names, upload size limits per mode,
 * and pienennakuva2 shrinking a picture into the temporary folder for a host. It covers
 * raahauskuva and pienennabitmap writing listing JPEGs with the logo into the pictures folder, or
 * into the temporary folder when that folder is missing, and lataakuva loading a stored name for
 * preview. It also checks the messages shown when a file cannot be read or written, or is too
 * large. The fixture sets up separate data and temporary folders, creates the pictures folder and
 * sets a white 30-point logo with no transparency.
 */
#include "pictures/picture_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/app.h"
#include "picture_test_util.h"
#include "picture_writers.h"
#include "pictures/decode.h"
#include "pictures/jpeg_write.h"
#include "pictures/logo_page.h"
#include "pictures/text_render.h"
#include "test_app.h"
#include "util/files.h"

namespace fs = std::filesystem;

namespace {

struct PictureFilesTest : ::testing::Test {
  TestApp t{false};
  App& app = *t.app;
  TempDir temp;
  LogoPage logo;

  void SetUp() override {
    app.data_folder = t.dir.folder();
    app.temp_folder = temp.folder();
    fs::create_directory(app.data_folder + "ilmoitustenkuvat");
    logo.kuvateksti.text = "Tuvora";
    logo.kuvafontti.text = "30";
    logo.kuvatekstiv.item_index = 15;  // white
    logo.kuvatekstil.text = "0";
  }

  // EXPECT rather than ASSERT, since the helper returns a value; a failed load gives an empty
  // bitmap.
  Bitmap load(const std::string& file) {
    Bitmap b;
    EXPECT_TRUE(openpicture(file, b)) << file;
    return b;
  }
};

}  // namespace

TEST_F(PictureFilesTest, RandomNamesAvoidExistingFiles) {
  const std::string prefix = temp.folder() + "vki";
  // The name is vki followed by two numbers, each 0 to 99999 without leading zeros, then the
  // extension.
  const std::regex shape(".*/vki([0-9]|[1-9][0-9]{1,4})([0-9]|[1-9][0-9]{1,4})\\.jpg");
  StdRandom r1, r2;
  r1.seed(7);
  // Equal seeds make both generators draw the same numbers. The second call therefore first meets
  // the name just written and must draw again.
  r2.seed(7);
  const std::string first = rndfilename(r1, prefix, ".jpg");
  EXPECT_TRUE(std::regex_match(first, shape)) << first;
  ASSERT_TRUE(write_file_atomic(first, "x"));
  // the same draws again: the taken name is skipped
  const std::string second = rndfilename(r2, prefix, ".jpg");
  EXPECT_NE(second, first);
  EXPECT_TRUE(std::regex_match(second, shape)) << second;
}

TEST_F(PictureFilesTest, UploadLimits) {
  Edit w, h;
  w.text = "1024";
  h.text = "1500";
  struct Case {
    int mode;
    PictureSize limit;
  } cases[] = {{0, {1200, 900}}, {1, {800, 600}}, {2, {600, 600}},   {3, {1024, 1500}},
               {4, {800, 600}},  {5, {800, 600}}, {6, {1024, 1500}}, {7, {1024, 1500}},
               {8, {800, 600}},  {9, {800, 600}}, {-1, {800, 600}}};
  // Modes 3, 6 and 7 take the limit from the two edits. Mode 0 gives 1200 x 900, mode 2 gives 600
  // x 600, and the other cases shown, including -1, give 800 x 600.
  for (const Case& c : cases) EXPECT_EQ(upload_limit(c.mode, w, h), c.limit) << c.mode;
}

TEST_F(PictureFilesTest, HostPictureFollowsTheModeLimit) {
  // 2000 x 1000 written as JPEG, then shrunk for imgur large (600 x 600) and own server
  Bitmap big(2000, 1000);
  big.fill(rgb(30, 60, 90));
  const std::string file = temp.folder() + "big.jpg";
  ASSERT_TRUE(write_jpeg(big, file));
  Edit w, h;
  w.text = "700";
  h.text = "1500";
  // Mode 2 keeps the 2:1 shape within 600 x 600, so 2000 x 1000 becomes 600 x 300.
  const std::string a = pienennakuva2(app, file, 2, w, h, logo);
  EXPECT_EQ(folder_of(a), app.temp_folder);
  EXPECT_EQ(file_name_of(a).substr(0, 3), "Vks");
  const Bitmap ab = load(a);
  EXPECT_EQ(ab.width, 600);
  EXPECT_EQ(ab.height, 300);
  // Mode 7 uses the edits, 700 x 1500, so the width of 700 decides: 700 x 350.
  const Bitmap own = load(pienennakuva2(app, file, 7, w, h, logo));
  EXPECT_EQ(own.width, 700);
  EXPECT_EQ(own.height, 350);
  EXPECT_EQ(t.pump.runs, 2);  // once before each encoding
  EXPECT_TRUE(t.dialogs.shown.empty());
}

TEST_F(PictureFilesTest, HostPictureFailures) {
  Edit w, h;
  // A missing file gives no name and shows no message.
  EXPECT_EQ(pienennakuva2(app, temp.folder() + "none.jpg", 0, w, h, logo), "");
  EXPECT_TRUE(t.dialogs.shown.empty());
  // A file that does not decode gives no name and one wrong-type message.
  EXPECT_EQ(pienennakuva2(app, picture_fixture("damaged.jpg"), 0, w, h, logo), "");
  ASSERT_EQ(t.dialogs.shown.size(), 1u);
  EXPECT_EQ(t.dialogs.shown[0], "Kuva tiedosto on v\xe4\xe4r\xe4n tyyppinen!");
}

TEST_F(PictureFilesTest, EveryOfferedFormatBecomesAListingJpegWithTheLogo) {
  // Each fixture is 160 x 120: rule B enlarges it to 400 x 300 and the white logo goes to
  // the bottom-right corner.
  const PictureSize text = text_size("Tuvora", 30);
  for (const char* ext : {".jpg", ".jpeg", ".bmp", ".tif", ".tiff", ".png", ".gif"}) {
    SCOPED_TRACE(ext);
    std::string source = std::string("photo") + ext;
    // .jpeg and .tiff reuse the same fixtures under the other spelling.
    if (ext == std::string(".jpeg")) source = "photo.jpg";
    if (ext == std::string(".tiff")) source = "photo.tif";
    const std::string file = temp.folder() + "in" + ext;
    fs::copy_file(picture_fixture(source), file, fs::copy_options::overwrite_existing);

    logo.lisaalogo.checked = false;
    // The same picture without the logo is the baseline for the region comparisons.
    const Bitmap plain = load(raahauskuva(app, file, logo));
    logo.lisaalogo.checked = true;
    const std::string name = raahauskuva(app, file, logo);
    EXPECT_EQ(folder_of(name), app.data_folder + "ilmoitustenkuvat/");
    EXPECT_EQ(file_name_of(name).substr(0, 3), "vki");
    const Bitmap marked = load(name);
    // 160 x 120 times 2.5.
    ASSERT_EQ(marked.width, 400);
    ASSERT_EQ(marked.height, 300);
    // The text changes the corner and nothing outside it (beyond JPEG ringing).
    EXPECT_GT(region_difference(marked, plain, 400 - text.width, 300 - text.height, 400, 300), 20);
    // The 8-pixel margin around the text box leaves room for the ringing.
    EXPECT_LT(region_difference(marked, plain, 0, 0, 400 - text.width - 8, 300 - text.height - 8),
              1);
  }
  EXPECT_TRUE(t.dialogs.shown.empty());
}

TEST_F(PictureFilesTest, LargeListingPictureShrinksToTheLimit) {
  Bitmap big(4000, 3000);
  big.fill(rgb(200, 10, 10));
  // Only the last extension counts, so the double name decodes as JPEG.
  const std::string file = temp.folder() + "big.png.jpg";
  ASSERT_TRUE(write_jpeg(big, file));
  const Bitmap b = load(raahauskuva(app, file, logo));
  // 4000 x 3000 shrinks to the 1200 x 900 limit, keeping its 4:3 shape.
  EXPECT_EQ(b.width, 1200);
  EXPECT_EQ(b.height, 900);
  // a scanned picture through pienennabitmap, rule A
  Bitmap scanned(1600, 1200);
  const Bitmap s = load(pienennabitmap(app, scanned, logo));
  EXPECT_EQ(s.width, 1200);
  EXPECT_EQ(s.height, 900);
}

TEST_F(PictureFilesTest, WithoutThePicturesFolderTheTemporaryFolderIsUsed) {
  fs::remove(app.data_folder + "ilmoitustenkuvat");
  Bitmap scanned(100, 80);
  const std::string name = pienennabitmap(app, scanned, logo);
  // Without the pictures folder, both functions write to the temporary folder instead.
  EXPECT_EQ(folder_of(name), app.temp_folder);
  const std::string dropped = raahauskuva(app, picture_fixture("photo.png"), logo);
  EXPECT_EQ(folder_of(dropped), app.temp_folder);
  // a small scan stays its size under rule A
  EXPECT_EQ(load(name).width, 100);
}

TEST_F(PictureFilesTest, DroppedFileThatIsNoPicture) {
  EXPECT_EQ(raahauskuva(app, picture_fixture("damaged.jpg"), logo), "");
  // Dropping a file that is not a picture shows a message and gives no name.
  EXPECT_EQ(t.dialogs.last(), "Kuva virhe!");
}

TEST_F(PictureFilesTest, UnwritableFolderGivesNoName) {
  app.temp_folder = temp.folder() + "missing/";
  fs::remove(app.data_folder + "ilmoitustenkuvat");
  Bitmap scanned(100, 80);
  // With neither folder writable, no name is returned and exactly one message is shown.
  EXPECT_EQ(pienennabitmap(app, scanned, logo), "");
  EXPECT_EQ(t.dialogs.shown.size(), 1u);
}

TEST_F(PictureFilesTest, PreviewOfAStoredName) {
  fs::copy_file(picture_fixture("photo.png"), app.data_folder + "ilmoitustenkuvat/vki123.png");
  PreviewPicture preview;
  // a name written on Windows still resolves to the pictures folder
  const std::string file = lataakuva(app, "E:\\Vorkalo\\ilmoitustenkuvat\\vki123.png", preview);
  EXPECT_EQ(file, app.data_folder + "ilmoitustenkuvat/vki123.png");
  // The 160 x 120 fixture is shown at 400 x 300.
  EXPECT_EQ(preview.bitmap.width, 400);
  EXPECT_EQ(preview.bitmap.height, 300);
  EXPECT_EQ(preview.place, (PreviewPlace{1, 1}));

  PreviewPicture untouched;
  EXPECT_EQ(lataakuva(app, "vki999.png", untouched), "");
  // A missing file leaves the preview empty.
  EXPECT_TRUE(untouched.bitmap.empty());
}

TEST_F(PictureFilesTest, ExtremeShapesBecomeListingPictures) {
  // Very long pictures keep a side of one pixel instead of failing the resize (and, at
  // 65535 wide, the JPEG encoder with a message about the folder).
  for (int width : {30000, 65535}) {
    SCOPED_TRACE(width);
    Bitmap strip(width, 10);
    strip.fill(rgb(10, 120, 200));
    const std::string file = temp.folder() + "strip" + std::to_string(width) + ".bmp";
    ASSERT_TRUE(write_file_atomic(file, bmp_file_bytes(strip)));
    const std::string name = raahauskuva(app, file, logo);
    ASSERT_NE(name, "");
    Bitmap b;
    ASSERT_TRUE(load_picture_file(name, b));
    // Width 1200 would make the height 10 * 1200 / 30000 = 0.4, or 0.18 at 65535; the height is
    // kept at 1.
    EXPECT_EQ(b.width, 1200);
    EXPECT_EQ(b.height, 1);
  }
  EXPECT_TRUE(t.dialogs.shown.empty());
}

TEST_F(PictureFilesTest, TooLargePictureSaysItsSize) {
  // A BMP is decoded whole, so its pixel count is capped; the message names the size
  // instead of calling the file the wrong type.
  std::string bytes = bmp_file_bytes(Bitmap(1, 1));
  // Little-endian at the BMP width and height offsets: 0x4E20 is 20000 and 0x1770 is 6000.
  std::memcpy(&bytes[18], "\x20\x4e\0\0\x70\x17\0\0", 8);  // 20000 x 6000
  const std::string file = temp.folder() + "huge.bmp";
  ASSERT_TRUE(write_file_atomic(file, bytes));
  Edit w, h;
  EXPECT_EQ(pienennakuva2(app, file, 0, w, h, logo), "");
  EXPECT_EQ(raahauskuva(app, file, logo), "");
  // 20000 x 6000 is 120 million pixels, and both functions show the same size message.
  EXPECT_EQ(t.dialogs.shown,
            std::vector<std::string>(2, "Kuva on liian suuri (120 megapikseli\xe4)."));
}
