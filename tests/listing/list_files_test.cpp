// Queue list files: cell lists, CSV both ways, the HTML page, and the main window's
// "Avaa lista", "Tallenna lista" and "Tyhjennä lista".
#include "listing/list_files.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/tform7.h"
#include "listing/listing_row.h"
#include "pictures/bitmap.h"
#include "pictures/decode.h"
#include "pictures/jpeg_write.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "test_paths.h"
#include "util/files.h"

namespace {
// Builds the path of a list fixture from the VORKALO_FIXTURES macro.
std::string fixture(const std::string& name) {
  return std::string(VORKALO_FIXTURES) + "/lists/" + name;
}

// A fresh queue grid with col::Count columns and two rows, set up by setup_listing_grid; the tests
// treat a row count of 2 as an empty queue.
Grid queue_grid() {
  Grid g(col::Count, 2);
  setup_listing_grid(g);
  return g;
}

// Returns whatever read_file left in a string that starts empty, ignoring whether the read
// succeeded.
std::string read(const std::string& path) {
  std::string bytes;
  read_file(path, bytes);
  return bytes;
}

// Loads CSV text into a fresh queue grid and ignores the load result. The book flag is passed out
// only when a pointer is given.
Grid csv(const std::string& text, bool* book = nullptr) {
  Grid g = queue_grid();
  bool b = false;
  load_csv(g, text, b);
  if (book) *book = b;
  return g;
}
}  // namespace

// queue.vki holds a header row and three rows, including a multi-line description and a state that
// is not kept. Saving and reloading must reproduce every cell, and the saved file starts with its
// column count and row count.
TEST(CellList, FixtureReadsCellForCellAndSavesBackTheSameBytes) {
  Grid g = queue_grid();
  std::string error;
  ASSERT_TRUE(SimplLoadFromFile(g, fixture("queue.vki"), error)) << error;
  EXPECT_EQ(g.row_count(), 4);
  EXPECT_EQ(g.cell(col::Title, 1), "P\xf6yt\xe4lamppu");
  EXPECT_EQ(g.cell(col::Kuvaus, 1), "Kaunis lamppu\r\ntoimii\r\n\r\nNouto Turusta");
  EXPECT_EQ(g.cell(col::Alv, 1), "24");
  EXPECT_EQ(g.cell(col::Marginaalivero, 1), "1");
  EXPECT_EQ(g.cell(col::Valitse, 1), "x");
  EXPECT_EQ(g.cell(col::Tila, 1), "OK");
  EXPECT_EQ(g.cell(col::Title, 2), "Tuoli, \"vanha\"");
  EXPECT_EQ(g.cell(col::Tila, 2), "");  // not a kept state

  // What the program writes reads back to the same cells.
  TempDir dir;
  const std::string saved = dir.folder() + "copy.vki";
  ASSERT_TRUE(SimplSaveToFile(g, saved));
  Grid again = queue_grid();
  ASSERT_TRUE(SimplLoadFromFile(again, saved, error));
  for (int r = 0; r < g.row_count(); ++r)
    for (int c = 0; c < col::Count; ++c) EXPECT_EQ(again.cell(c, r), g.cell(c, r)) << c << "," << r;
  EXPECT_EQ(read(saved).substr(0, 6), "34,4\r\n");
}

// Each line of a cell list is column,row,text. CR LF, lone LF and lone CR are all written as <RV>,
// and each one reads back as CR LF, so "a\r\nb\nc\rd" returns with three CR LF pairs.
TEST(CellList, LineBreaksOfEveryKindBecomeRvAndComeBackAsCrLf) {
  Grid g = queue_grid();
  g.set_cell(col::Kuvaus, 1, "a\r\nb\nc\rd");
  const std::string text = cell_list_text(g);
  EXPECT_NE(text.find("8,1,a<RV>b<RV>c<RV>d\r\n"), std::string::npos);
  Grid back = queue_grid();
  std::string error;
  ASSERT_TRUE(load_cell_list(back, text, error));
  EXPECT_EQ(back.cell(col::Kuvaus, 1), "a\r\nb\r\nc\r\nd");
}

// A closed list is matched to queue columns by header name, with aliases, so its columns land
// where the header says and not by position.
TEST(CellList, ClosedListingsFillTheSharedColumnsByHeader) {
  Grid g = queue_grid();
  std::string error;
  ASSERT_TRUE(SimplLoadFromFile(g, fixture("closed.vkl"), error));
  EXPECT_EQ(g.row_count(), 3);
  EXPECT_EQ(g.cell(col::Kohde, 1), "123456789");
  EXPECT_EQ(g.cell(col::Sulkeutunut, 1), "1.2.2024 12:00");
  EXPECT_EQ(g.cell(col::Tyyli, 1), "3");  // "Kauppatapa" is an alias of "Tyyli"
  EXPECT_EQ(g.cell(col::OstaHeti, 1), "9.90");
  EXPECT_EQ(g.cell(col::Tila, 1), "AU");
  EXPECT_EQ(g.cell(col::Tila, 2), "Virhe!");
  EXPECT_EQ(g.cell(col::Title, 2), "Kello");
}

// Every damaged text must fail with the same message. The grid keeps its two rows and its marker
// cell, so a refusal never leaves a partly loaded queue. The cases cover a column count that is
// not exactly two characters or not a number, a bad row count, a row count larger than any list,
// and bad cell lines.
TEST(CellList, DamagedFilesAreRefusedAndLeaveTheGridAlone) {
  const char* cases[] = {
      "",                                           // empty file
      "340,2\r\n",                                  // count not two characters
      "5,2\r\n",                                    //
      "ab,2\r\n",                                   // count not a number
      "34,x\r\n",                                   // row count not a number
      "34,999999999\r\n",                           // more rows than any list
      "34,3\r\n2,0,Kohteen nimi\r\n2,x,Rikki\r\n",  // row not a number
      "34,3\r\n2,0,Kohteen nimi\r\ny,1,Rikki\r\n",  // column not a number
      "34,3\r\n2,0,Kohteen nimi\r\nrikki\r\n",      // no separator at all
  };
  for (const char* text : cases) {
    Grid g = queue_grid();
    g.set_cell(col::Title, 1, "Ennallaan");
    std::string error;
    EXPECT_FALSE(load_cell_list(g, text, error)) << text;
    EXPECT_EQ(error, "Tiedosto on v\xe4\xe4r\xe4n tyyppinen!");
    EXPECT_EQ(g.row_count(), 2);
    EXPECT_EQ(g.cell(col::Title, 1), "Ennallaan");
  }
}

// The header declares 34 columns and 2 rows, so the cells at row 5 and at column 40 are dropped.
// LF-only line ends are accepted, and trailing blank lines are ignored.
TEST(CellList, CellsOutsideTheDeclaredSizeAreDropped) {
  Grid g = queue_grid();
  std::string error;
  // Blank lines (an editor's extra line end at the end) are no cells and no damage.
  ASSERT_TRUE(load_cell_list(
      g, "34,2\n2,0,Kohteen nimi\n2,1,Sis\xe4ll\xe4\n2,5,Ulkona\n40,1,Ohi\r\n\r\n", error));
  EXPECT_EQ(g.row_count(), 2);
  EXPECT_EQ(g.cell(col::Title, 1), "Sis\xe4ll\xe4");
}

// A cell is quoted when it contains a blank, a comma, a quote or a line break; inner quotes are
// doubled. An empty cell stays unquoted and empty, and every record ends with CR LF.
TEST(Csv, WriterQuotesWhatNeedsIt) {
  Grid g(3, 2);
  g.set_cell(0, 0, "a");
  g.set_cell(1, 0, "b c");
  g.set_cell(2, 0, "");
  g.set_cell(0, 1, "x,y");
  g.set_cell(1, 1, "sanoi \"hei\"");
  g.set_cell(2, 1, "rivi\r\nrivi");
  EXPECT_EQ(csv_text(g), "a,\"b c\",\r\n\"x,y\",\"sanoi \"\"hei\"\"\",\"rivi\r\nrivi\"\r\n");
}

// Round trip through csv_text and load_csv for a queue of three rows.
TEST(Csv, QueueSavedAsCsvReadsBack) {
  Grid g = queue_grid();
  g.set_row_count(3);
  g.set_cell(col::Title, 1, "Lamppu, vanha");
  g.set_cell(col::OstaHeti, 1, "5.00");
  g.set_cell(col::Maksutavat, 1, "100100");
  g.set_cell(col::Kunto, 1, "2");
  g.set_cell(col::Tila, 1, "OK");
  g.set_cell(col::Title, 2, "Tuoli");
  Grid back = csv(csv_text(g));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < col::Count; ++c) {
      // The flag columns are skipped here because an empty flag cell does not return empty; the
      // two checks below cover them.
      if (c == col::Maksutavat || c == col::Toimitustavat) continue;
      EXPECT_EQ(back.cell(c, r), g.cell(c, r)) << c << "," << r;
    }
  EXPECT_EQ(back.cell(col::Maksutavat, 1), "100100");
  // An empty flag cell is not a number: it becomes the empty flag set.
  EXPECT_EQ(back.cell(col::Maksutavat, 2), "000000");
}

// Import conversions, one cell per case. Kunto words become the digits 1 to 5 and an unknown word
// is kept. A Maksutavat or Toimitustavat phrase becomes a flag string, a value already in flag
// form is kept, and a word with no match gives all zeros. "24/1" sets Marginaalivero and "24/0"
// sets Alv. Only kept Tila states survive. Header names match case-insensitively and through
// aliases.
TEST(Csv, ImportRules) {
  struct Case {
    const char* file;
    int col;
    int row;
    const char* expected;
  };
  const Case cases[] = {
      {"Kuntoluokitus\r\n\"kuin uusi\"\r\n", col::Kunto, 1, "2"},
      {"Kunto\r\nUUSI\r\n", col::Kunto, 1, "1"},
      {"Kunto\r\nhyv\xe4\r\n", col::Kunto, 1, "3"},
      {"Kunto\r\n\"tyydytt\xc3\xa4v\xc3\xa4\"\r\n", col::Kunto, 1, "4"},  // UTF-8 repaired
      {"Kunto\r\nheikko\r\n", col::Kunto, 1, "5"},
      {"Kunto\r\nkelpo\r\n", col::Kunto, 1, "kelpo"},
      {"Maksutavat\r\n\"Tilisiirto, k\xe4teinen ja mobile pay\"\r\n", col::Maksutavat, 1, "101001"},
      {"Maksutavat\r\n010000\r\n", col::Maksutavat, 1, "010000"},
      {"Toimitustavat\r\n\"Posti tai nouto\"\r\n", col::Toimitustavat, 1, "10100"},
      {"Toimitustavat\r\nmatkahuolto\r\n", col::Toimitustavat, 1, "00000"},
      {"Alv\r\n24/1\r\n", col::Marginaalivero, 1, "1"},
      {"Alv\r\n24/0\r\n", col::Alv, 1, "24"},
      {"Tila\r\nKesken\r\n", col::Tila, 1, ""},
      // An automatic relisting keeps its count, and with it its protection.
      {"Tila\r\n\"AU 3\"\r\n", col::Tila, 1, "AU 3"},
      {"Tila\r\nAUTO\r\n", col::Tila, 1, ""},
      {"\"Toimitus kulut\",ilmoita\r\n4.50,x\r\n", col::Kulut, 1, "4.50"},
      {"\"Toimitus kulut\",ilmoita\r\n4.50,x\r\n", col::Valitse, 1, "x"},
      {"\"KOHTEEN NIMI\",Kpl\r\nLamppu,2\r\n", col::Title, 1, "Lamppu"},
      // A description over several lines arrives joined without breaks.
      {"Kuvaus\r\n\"eka\r\ntoka\"\r\n", col::Kuvaus, 1, "ekatoka"},
      // Semicolons between quoted fields.
      {"\"Kohteen nimi\";\"Kpl\";\r\n\"Lamppu\";\"3\";\r\n", col::Kpl, 1, "3"},
      // An unquoted blank ends a field.
      {"\"Kohteen nimi\"\r\nvanha lamppu\r\n", col::Title, 1, "vanha"},
  };
  for (const Case& c : cases) {
    Grid g = csv(c.file);
    EXPECT_EQ(g.cell(c.col, c.row), c.expected) << c.file;
  }
}

// Semicolons separate only quoted fields, so the unquoted line "Lamppu;3" stays whole in Title and
// Kpl stays empty.
TEST(Csv, UnquotedSemicolonFileIsOneFieldPerLine) {
  Grid g = csv("\"Kohteen nimi\";\"Kpl\"\r\nLamppu;3\r\n");
  EXPECT_EQ(g.cell(col::Title, 1), "Lamppu;3");
  EXPECT_EQ(g.cell(col::Kpl, 1), "");
}

// The row count is the header row plus one per record, but never below 2: an empty file and a
// header-only file both give 2.
TEST(Csv, RowCountIsTheRecordCount) {
  EXPECT_EQ(csv("Kohteen nimi\r\na\r\nb\r\nc\r\n").row_count(), 4);
  EXPECT_EQ(csv("Kohteen nimi\r\n").row_count(), 2);
  EXPECT_EQ(csv("").row_count(), 2);
}

// books.csv is recognised as a book catalogue (book becomes true). Each record becomes a queue
// row, with the book fields joined into Kuvaus as label:value pieces separated by "<br> ".
TEST(Csv, BookCatalogueIsConverted) {
  Grid g = queue_grid();
  bool book = false;
  ASSERT_TRUE(csvLoadFromFile(g, fixture("books.csv"), book));
  EXPECT_TRUE(book);
  ASSERT_EQ(g.row_count(), 3);
  EXPECT_EQ(g.cell(col::Title, 1), "Seitsem\xe4n veljest\xe4");
  EXPECT_EQ(g.cell(col::Kuvaus, 1),
            "Tekij\xe4:Aleksis Kivi<br> Kustantaja:Otava<br> ISBN:951-1<br> "
            "Sivum\xe4\xe4r\xe4:400<br> sid.<br> Klassikko");
  EXPECT_EQ(g.cell(col::OstaHeti, 1), "12,50");
  EXPECT_EQ(g.cell(col::Kunto, 1), "3");
  EXPECT_EQ(g.cell(col::Kpl, 1), "1");
  EXPECT_EQ(g.cell(col::OsastonId, 1), "684");
  EXPECT_EQ(g.cell(col::Osasto, 1), "Muut tietokirjat");
  EXPECT_EQ(g.cell(col::Maksutavat, 1), "100000");
  EXPECT_EQ(g.cell(col::Toimitustavat, 1), "10000");
  EXPECT_EQ(g.cell(col::Toimitusehdot, 1), "Ostaja maksaa postikulut");
  EXPECT_EQ(g.cell(col::Alv, 1), "10");
  EXPECT_EQ(g.cell(col::OstaHeti, 2), "8.1");
  EXPECT_EQ(g.cell(col::Kunto, 2), "4");
  EXPECT_EQ(g.cell(col::Kuvaus, 2), "Kustantaja:SKS<br> Eepos");
}

// CreateHTML writes a fixed page head, one TR per grid row and one TD per cell, all with CR LF.
// Under a "Nro" header, each data row shows its number followed by a dot instead of the cell, and
// a cell holding only a blank becomes <BR>.
TEST(Html, TemplateByteForByte) {
  Grid g(2, 3);
  g.set_cell(0, 0, "Nro");
  g.set_cell(1, 0, "Nimi");
  g.set_cell(0, 1, "77");
  g.set_cell(1, 1, "P\xf6yt\xe4");
  g.set_cell(1, 2, " ");
  const std::string head =
      "<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"text/html; "
      "charset=windows-1252\">\r\n<TITLE></TITLE>\r\n</HEAD>\r\n<BODY>\r\n<TABLE BORDER=1 "
      "CELLPADDING=1 CELLSPACING=0>\r\n";
  const std::string tail = "</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
  EXPECT_EQ(CreateHTML(g), head +
                               "<TR>\r\n<TD><P ALIGN=LEFT>Nro</P></TD>\r\n<TD><P "
                               "ALIGN=LEFT>Nimi</P></TD>\r\n</TR>\r\n"
                               "<TR>\r\n<TD><P ALIGN=LEFT>1.</P></TD>\r\n<TD><P "
                               "ALIGN=LEFT>P\xf6yt\xe4</P></TD>\r\n</TR>\r\n"
                               "<TR>\r\n<TD><P ALIGN=LEFT>2.</P></TD>\r\n<TD><P "
                               "ALIGN=LEFT><BR></P></TD>\r\n</TR>\r\n" +
                               tail);
  // With the first header renamed, the original value 77 is shown and the empty first-column cell
  // becomes <BR>, so the numbering depends on the header text "Nro".
  g.set_cell(0, 0, "Kohde");
  EXPECT_NE(CreateHTML(g).find("<TD><P ALIGN=LEFT>77</P></TD>"), std::string::npos);
  EXPECT_NE(CreateHTML(g).find("<TD><P ALIGN=LEFT><BR></P></TD>\r\n<TD><P ALIGN=LEFT><BR>"),
            std::string::npos);
}

// The main window's list buttons.
class ListButtons : public ::testing::Test {
 protected:
  // TestApp stands in for the program, with scripted dialogs: queued file answers, button answers
  // and text inputs, plus records of the messages shown and the file dialogs requested.
  TestApp t;
  TForm1& f = t.app->form1();
  std::string lists = t.app->data_folder + "kohdelistat/";

  // Queues one accepted file-dialog answer. filter_index 2 picks the CSV entry in the save dialog.
  void choose(const std::string& name, int filter_index = 1) {
    FileDialogAnswer a;
    a.accepted = true;
    a.file_name = name;
    a.filter_index = filter_index;
    t.dialogs.files.push_back(a);
  }
  // Two titled rows, a two-line description and the modified flag: enough for opening, clearing or
  // closing to ask about saving first.
  void fill_queue() {
    f.sg.set_row_count(3);
    f.sg.set_cell(col::Title, 1, "Lamppu");
    f.sg.set_cell(col::Kuvaus, 1, "eka\r\ntoka");
    f.sg.set_cell(col::Title, 2, "Tuoli");
    f.list_modified = true;
  }
};

// The list names the Image picture with a drive path from another machine, plus one missing file.
// The drive path is remapped into the data folder's ilmoitustenkuvat and the missing file is
// dropped. Row 1 gets Tyyli 2, Kpl 1 and Aukioloaika 7, while row 2 keeps its own 3, 4 and 10.
TEST_F(ListButtons, OpenAppliesTheOpeningSteps) {
  write_file_atomic(t.app->data_folder + "ilmoitustenkuvat/kuva1.jpg", "jpeg");
  const std::string file = lists + "auki.vki";
  write_file_atomic(file,
                    "34,3\r\n2,0,Kohteen nimi\r\n26,0,Image\r\n12,0,Osta heti\r\n11,0,Korotus\r\n"
                    "3,0,Kpl\r\n7,0,Aukioloaika\r\n9,0,Tyyli\r\n"
                    "2,1,Lamppu\r\n26,1,E:\\Vorkalo\\ilmoitustenkuvat\\kuva1.jpg;puuttuu.jpg\r\n"
                    "12,1,5.00\r\n11,1,0.50\r\n"
                    "2,2,Tuoli\r\n12,2,9.00\r\n3,2,4\r\n7,2,10\r\n9,2,3\r\n");
  f.list_modified = true;                    // but nothing titled in the queue: no question
  t.app->form7().tuvoraplus.checked = true;  // quantities above 1 stay
  choose(file);
  f.avaalistaClick();
  // No message and no save question appeared.
  EXPECT_TRUE(t.dialogs.shown.empty());
  ASSERT_EQ(t.dialogs.file_requests.size(), 1u);
  EXPECT_EQ(t.dialogs.file_requests[0].filter,
            "Uudet ja sulkeutuneet ilmoitukset(*.vki;*.vkl;*.csv)|*.vki;*.vkl;*.csv");
  EXPECT_EQ(t.dialogs.file_requests[0].initial_dir, t.app->data_folder + "kohdelistat");
  EXPECT_EQ(f.list_file_name, file);
  EXPECT_FALSE(f.list_modified);
  EXPECT_EQ(f.sg.cell(col::Image, 1), t.app->data_folder + "ilmoitustenkuvat/kuva1.jpg");
  EXPECT_EQ(f.sg.cell(col::Tyyli, 1), "2");
  EXPECT_EQ(f.sg.cell(col::Kpl, 1), "1");
  EXPECT_EQ(f.sg.cell(col::Aukioloaika, 1), "7");
  EXPECT_EQ(f.sg.cell(col::Tyyli, 2), "3");
  EXPECT_EQ(f.sg.cell(col::Kpl, 2), "4");
  EXPECT_EQ(f.sg.cell(col::Aukioloaika, 2), "10");

  // The next dialog starts with the file opened last.
  f.avaalistaClick();
  // The next open dialog proposes the file opened last, in the same starting folder.
  EXPECT_EQ(t.dialogs.file_requests[1].file_name, file);
  EXPECT_EQ(t.dialogs.file_requests[1].initial_dir, t.app->data_folder + "kohdelistat");
}

// A list carried to another disk with its pictures: the pictures are found in the
// "ilmoitustenkuvat" folder beside the list's "kohdelistat" folder.
TEST_F(ListButtons, OpenFindsPicturesBesideAListFromAnotherFolder) {
  // The list lies in root/kohdelistat on a copied folder tree. Pictures named by a foreign drive
  // path or by bare name resolve to root/ilmoitustenkuvat, missing ones are dropped, and the rest
  // are joined with ";".
  TempDir usb;
  const std::string root = usb.folder() + "Vorkalo/";
  ASSERT_TRUE(create_folder(usb.folder() + "Vorkalo") && create_folder(root + "kohdelistat") &&
              create_folder(root + "ilmoitustenkuvat"));
  write_file_atomic(root + "ilmoitustenkuvat/a.jpg", "jpeg");
  write_file_atomic(root + "ilmoitustenkuvat/b.jpg", "jpeg");
  const std::string file = root + "kohdelistat/q.vki";
  write_file_atomic(file,
                    "34,2\r\n2,0,Kohteen nimi\r\n26,0,Image\r\n2,1,Lamppu\r\n"
                    "26,1,E:\\Vorkalo\\ilmoitustenkuvat\\a.jpg;b.jpg;puuttuu.jpg\r\n");
  choose(file);
  ASSERT_TRUE(f.avaa_lista());
  EXPECT_EQ(f.sg.cell(col::Image, 1),
            root + "ilmoitustenkuvat/a.jpg;" + root + "ilmoitustenkuvat/b.jpg");
}

// A JPEG with camera data: an Exif segment holding a place, and bytes after the picture.
std::string camera_jpeg(const std::string& file) {
  // Writes a 40×30 JPEG and reads it back; returns empty if either step fails.
  Bitmap b(40, 30);
  b.fill(0x336699);
  std::string bytes;
  if (!write_jpeg(b, file) || !read_file(file, bytes)) return {};
  // The Exif block is 6 + 21 = 27 bytes. The APP1 length field, two bytes with the high byte
  // first, counts itself too, so it holds 29.
  const std::string exif = std::string("Exif\0\0", 6) + "GPS 60.1699N 24.9384E";
  const std::string segment = std::string("\xff\xe1") + static_cast<char>((exif.size() + 2) >> 8) +
                              static_cast<char>((exif.size() + 2) & 0xff) + exif;
  // The segment goes right after the two-byte start-of-image marker, and extra bytes are appended
  // after the picture's end.
  bytes = bytes.substr(0, 2) + segment + bytes.substr(2) + "KOTIOSOITE";
  write_file_atomic(file, bytes);
  return bytes;
}

// A list naming pictures outside the pictures folder (relative with "..", absolute): the
// rows get copies inside the folder that carry only the picture, one message names the
// files, and the originals stay as they were.
TEST_F(ListButtons, OpenCopiesOutsidePicturesIntoThePicturesFolder) {
  // oma.jpg is reached through ".." from the pictures folder, IMG_0001.jpg lies in a temporary
  // folder, teksti.jpg is not a picture, and sisalla.jpg is already inside the pictures folder.
  const std::string data = t.app->data_folder;
  const std::string pictures = data + "ilmoitustenkuvat/";
  const std::string near = camera_jpeg(data + "oma.jpg");
  TempDir elsewhere;
  const std::string far_file = elsewhere.folder() + "IMG_0001.jpg";
  const std::string far = camera_jpeg(far_file);
  ASSERT_FALSE(near.empty() || far.empty());
  write_file_atomic(elsewhere.folder() + "teksti.jpg", "ei kuva");
  write_file_atomic(pictures + "sisalla.jpg", near);
  const std::string file = lists + "vieras.vki";
  write_file_atomic(file,
                    "34,3\r\n2,0,Kohteen nimi\r\n26,0,Image\r\n"
                    "2,1,Lamppu\r\n26,1,../oma.jpg;" +
                        far_file +
                        ";sisalla.jpg\r\n"
                        "2,2,Tuoli\r\n26,2," +
                        far_file + ";" + elsewhere.folder() + "teksti.jpg\r\n");
  choose(file);
  ASSERT_TRUE(f.avaa_lista());

  const PictureSlots first = split_slots(f.sg.cell(col::Image, 1));
  const PictureSlots second = split_slots(f.sg.cell(col::Image, 2));
  EXPECT_EQ(first[2], pictures + "sisalla.jpg");
  EXPECT_EQ(second[0], first[1]);                           // one copy for a file named twice
  EXPECT_EQ(second[1], elsewhere.folder() + "teksti.jpg");  // not a picture: left, never sent
  // Each copy must lie inside the pictures folder and decode as the same 40-pixel-wide JPEG. It
  // keeps no Exif segment, place text or trailing bytes.
  for (const std::string& copy : {first[0], first[1]}) {
    ASSERT_TRUE(file_inside_folder(copy, pictures)) << copy;
    std::string bytes;
    ASSERT_TRUE(read_file(copy, bytes));
    Bitmap b;
    EXPECT_TRUE(decode_picture(PictureFormat::jpeg, bytes, b));
    EXPECT_EQ(b.width, 40);
    EXPECT_EQ(bytes.find("GPS"), std::string::npos);
    EXPECT_EQ(bytes.find("Exif"), std::string::npos);
    EXPECT_EQ(bytes.find("KOTIOSOITE"), std::string::npos);
  }
  std::string original;
  EXPECT_TRUE(read_file(far_file, original) && original == far);
  // Exactly one message lists every file outside the folder, the relative one shown with its ".."
  // path.
  ASSERT_EQ(t.dialogs.shown.size(), 1u);
  const std::string& message = t.dialogs.shown[0];
  EXPECT_NE(message.find(data + "ilmoitustenkuvat/../oma.jpg"), std::string::npos) << message;
  EXPECT_NE(message.find(far_file), std::string::npos);
  EXPECT_NE(message.find("teksti.jpg"), std::string::npos);
  EXPECT_TRUE(f.list_modified);  // the rows now name the copies
}

// One stray quote in a field that is not quoted makes the rest of the file one unfinished
// record: the file is refused as a wrong file and the queue stays as it was.
TEST_F(ListButtons, CsvEndingInsideAQuotedFieldIsRefused) {
  // The stray quote on the first record opens a quoted field that never closes, so the 10000
  // records after it become one unfinished record.
  std::string text = "Kohteen nimi,Kpl\r\nTelevisio 24\",1\r\n";
  for (int i = 0; i < 10000; ++i) text += "Kohde " + std::to_string(i) + ",1\r\n";
  const std::string file = lists + "rikki.csv";
  write_file_atomic(file, text);
  fill_queue();
  choose(file);
  EXPECT_FALSE(f.avaa_lista());
  EXPECT_EQ(t.dialogs.last(), "Tiedosto on v\xe4\xe4r\xe4n tyyppinen!");
  EXPECT_EQ(f.sg.cell(col::Title, 2), "Tuoli");
  EXPECT_TRUE(f.list_modified);

  // A quoted field that spans lines and closes is still one record.
  Grid g = queue_grid();
  bool book = false;
  // A quoted field that spans lines and then closes is joined without its line break.
  ASSERT_TRUE(load_csv(g, "\"Kohteen nimi\";\"Kpl\"\r\n\"Televisio\r\n24\";\"1\"\r\n", book));
  EXPECT_EQ(g.cell(col::Title, 1), "Televisio24");
  EXPECT_EQ(g.cell(col::Kpl, 1), "1");
}

// bad_row.vki is refused with exactly one message; the grid, the remembered file name and the
// modified flag stay as they were.
TEST_F(ListButtons, RefusedFileKeepsTheQueueAndItsName) {
  fill_queue();
  f.list_file_name = "vanha.vki";
  choose(fixture("bad_row.vki"));
  EXPECT_FALSE(f.avaa_lista());
  EXPECT_EQ(t.dialogs.shown, std::vector<std::string>{"Tiedosto on v\xe4\xe4r\xe4n tyyppinen!"});
  EXPECT_EQ(f.sg.cell(col::Title, 2), "Tuoli");
  EXPECT_EQ(f.list_file_name, "vanha.vki");
  EXPECT_TRUE(f.list_modified);
}

// A missing file gives its own message. Cancel on the save question for a modified, titled queue
// aborts the open before anything is loaded.
TEST_F(ListButtons, MissingFileAndCancelledQuestion) {
  choose(lists + "eiole.vki");
  EXPECT_FALSE(f.avaa_lista());
  EXPECT_EQ(t.dialogs.last(), "Tiedostoa ei l\xf6ytynyt!");

  fill_queue();
  choose(fixture("queue.vki"));
  t.dialogs.answers.push_back(DialogResult::Cancel);
  EXPECT_FALSE(f.avaa_lista());
  EXPECT_EQ(t.dialogs.last(), "Listaa ei ole tallennettu!\r\rHaluatko tallentaa?");
  EXPECT_EQ(f.sg.cell(col::Title, 1), "Lamppu");
}

// Each case uses a new TestApp, so the input answers and the message count belong to that case
// alone. A five-character code fills both rows, while Cancel or a wrong length leaves them empty.
// With "00000" the question is asked a second time: row 1 keeps "00000" and row 2 gets the second
// answer.
TEST_F(ListButtons, BookImportAsksThePostalCodeOnce) {
  struct Case {
    std::vector<std::string> answers;
    std::string row1, row2;
    std::size_t questions;
  };
  const Case cases[] = {
      {{"20100"}, "20100", "20100", 1},
      {{"\x1b"}, "", "", 1},                      // Cancel
      {{"2010"}, "", "", 1},                      // not five characters
      {{"00000", "33100"}, "00000", "33100", 2},  // "00000" asks again
  };
  for (const Case& c : cases) {
    TestApp app;
    for (const auto& a : c.answers) app.dialogs.inputs.push_back(a);
    FileDialogAnswer a;
    a.accepted = true;
    a.file_name = fixture("books.csv");
    app.dialogs.files.push_back(a);
    TForm1& form = app.app->form1();
    ASSERT_TRUE(form.avaa_lista());
    EXPECT_EQ(form.sg.cell(col::Postinumero, 1), c.row1);
    EXPECT_EQ(form.sg.cell(col::Postinumero, 2), c.row2);
    EXPECT_EQ(app.dialogs.shown.size(), c.questions);
    EXPECT_EQ(app.dialogs.shown[0], "T\xe4ydent\xe4minen..|Osasta kohteista puuttuu postinumero?");
    EXPECT_EQ(form.sg.cell(col::Tyyli, 1), "3");
  }
}

// With filter 1, ".vki" is added unless the name already ends in ".vki" or ".vkl", and the match
// is case-sensitive, so ".VKI" gets another ".vki". Filter 2 adds ".csv" the same way. Each save
// sets list_file_name and clears list_modified, so the loop sets the flag again for the next case.
TEST_F(ListButtons, SaveExtensionRules) {
  struct Case {
    std::string chosen;
    int filter;
    std::string written;
  };
  const Case cases[] = {
      {"lista", 1, "lista.vki"},         {"lista.txt", 1, "lista.txt.vki"},
      {"lista.vki", 1, "lista.vki"},     {"lista.vkl", 1, "lista.vkl"},
      {"lista.VKI", 1, "lista.VKI.vki"}, {"taulu", 2, "taulu.csv"},
      {"taulu.csv", 2, "taulu.csv"},
  };
  fill_queue();
  for (const Case& c : cases) {
    choose(lists + c.chosen, c.filter);
    ASSERT_TRUE(f.tallenna_lista()) << c.chosen;
    EXPECT_TRUE(file_exists(lists + c.written)) << c.chosen;
    EXPECT_EQ(f.list_file_name, lists + c.written);
    EXPECT_FALSE(f.list_modified);
    f.list_modified = true;
  }
  // The CSV begins with the queue's header row, and the .vki copy keeps the CR LF inside the
  // description.
  EXPECT_EQ(read(lists + "taulu.csv").substr(0, 10), "Nro,Kohde,");
  Grid back = queue_grid();
  std::string error;
  ASSERT_TRUE(SimplLoadFromFile(back, lists + "lista.vki", error));
  EXPECT_EQ(back.cell(col::Kuvaus, 1), "eka\r\ntoka");
}

// A remembered name of "Kirjat.CSV.vki" is proposed as "Kirjat", without either extension, under
// filter 1.
TEST_F(ListButtons, SaveDialogProposalAndOverwriteQuestion) {
  fill_queue();
  f.list_file_name = lists + "Kirjat.CSV.vki";
  f.list_file_folder = lists;
  choose(lists + "kirjat.csv", 2);
  ASSERT_TRUE(f.tallenna_lista());
  const FileDialogRequest& r = t.dialogs.file_requests.back();
  EXPECT_EQ(r.filter, "Ilmoituksetlista|*.vki|Comma-separated values (*.csv)|*.csv");
  EXPECT_EQ(r.filter_index, 1);
  EXPECT_EQ(r.file_name, lists + "Kirjat");
  EXPECT_EQ(r.initial_dir, lists);

  // Now the name ends in ".csv": the CSV entry is proposed; an existing file is asked for.
  for (DialogResult answer : {DialogResult::No, DialogResult::Cancel, DialogResult::Yes}) {
    f.list_modified = true;
    choose(lists + "kirjat.csv", 2);
    t.dialogs.answers.push_back(answer);
    EXPECT_EQ(f.tallenna_lista(), answer == DialogResult::Yes);
    EXPECT_EQ(t.dialogs.file_requests.back().filter_index, 2);
    EXPECT_EQ(t.dialogs.last(), "Tiedosto on jo olemassa!\r\rKorvataanko " + lists + "kirjat.csv");
    EXPECT_EQ(f.list_modified, answer != DialogResult::Yes);
  }
}

// A list file changed by someone else since the queue read or wrote it is not written over
// without saying so; the queue's own earlier save is no change.
TEST_F(ListButtons, SavingOverAListChangedOnDiskSaysSo) {
  // After the queue's own save, and again after open_list_file, only the ordinary overwrite
  // question appears.
  const std::string file = lists + "lista.vki";
  fill_queue();
  choose(file);
  ASSERT_TRUE(f.tallenna_lista());
  ASSERT_TRUE(f.open_list_file(file));
  f.list_modified = true;
  choose(file);
  t.dialogs.answers.push_back(DialogResult::Yes);
  ASSERT_TRUE(f.tallenna_lista());
  EXPECT_EQ(t.dialogs.last(), "Tiedosto on jo olemassa!\r\rKorvataanko " + file);

  // The queue is edited while another program adds a row to the file.
  f.list_modified = true;
  Grid other = queue_grid();
  other.set_row_count(4);
  for (int r = 1; r < 3; ++r) other.set_cell(col::Title, r, f.sg.cell(col::Title, r));
  other.set_cell(col::Title, 3, "Lis\xe4tty muualla");
  // Another writer replaces the file, so the next save must show the changed-on-disk question. No
  // and Cancel leave that writer's bytes and the modified flag in place.
  ASSERT_TRUE(SimplSaveToFile(other, file));
  const std::string theirs = read(file);
  const std::string changed = "Tiedostoa " + file +
                              " on muutettu sen j\xe4lkeen, kun lista avattiin tai "
                              "tallennettiin.\r\rKorvataanko se t\xe4ll\xe4 listalla?";
  for (DialogResult answer : {DialogResult::No, DialogResult::Cancel}) {
    choose(file);
    t.dialogs.answers.push_back(answer);
    EXPECT_FALSE(f.tallenna_lista());
    EXPECT_EQ(t.dialogs.last(), changed);
    EXPECT_EQ(read(file), theirs);
    EXPECT_TRUE(f.list_modified);
  }
  choose(file);
  t.dialogs.answers.push_back(DialogResult::Yes);
  EXPECT_TRUE(f.tallenna_lista());
  EXPECT_EQ(t.dialogs.last(), changed);
  EXPECT_NE(read(file), theirs);
}

// An empty queue is refused before any file dialog. A save into a missing folder fails, keeps
// list_modified and names the path in the message.
TEST_F(ListButtons, SaveRefusals) {
  EXPECT_FALSE(f.tallenna_lista());
  EXPECT_EQ(t.dialogs.last(), "Listassa ei ole yht\xe4\xe4n kohdetta!");
  EXPECT_TRUE(t.dialogs.file_requests.empty());

  fill_queue();
  choose(t.app->data_folder + "eiole/lista.vki");  // the folder does not exist
  EXPECT_FALSE(f.tallenna_lista());
  EXPECT_TRUE(f.list_modified);
  EXPECT_NE(t.dialogs.last().find("eiole/lista.vki"), std::string::npos);
}

// "Yes, save" clears the queue only after the file was written; a cancelled save dialog or
// a write that fails keeps the queue as it was, for clearing and for opening another list.
TEST_F(ListButtons, ClearAndOpenKeepTheQueueUnlessTheSaveHappened) {
  // Run once for clearing and once for opening. Each pass answers Yes to the save question three
  // times: with no file answer queued, so the save dialog is cancelled; with a folder that does
  // not exist; and with a folder that works.
  for (const bool via_open : {false, true}) {
    SCOPED_TRACE(via_open ? "Avaa lista" : "Tyhjenn\xe4 lista");
    // The open dialog comes before the save dialog the question leads to.
    auto run = [&](const std::string& save_as = {}) {
      if (via_open) choose(fixture("queue.vki"));
      if (!save_as.empty()) choose(save_as);
      return via_open ? f.avaa_lista() : f.tyhjenna_lista();
    };
    fill_queue();
    f.list_file_name = "x.vki";
    f.jarjestys.item_index = 3;
    t.dialogs.answers.push_back(DialogResult::Yes);  // save? yes, but the dialog is cancelled
    EXPECT_FALSE(run());
    EXPECT_EQ(f.sg.cell(col::Title, 2), "Tuoli");
    EXPECT_TRUE(f.list_modified);

    t.dialogs.answers.push_back(DialogResult::Yes);  // yes, into a folder that does not exist
    EXPECT_FALSE(run(t.app->data_folder + "eiole/lista.vki"));
    EXPECT_NE(t.dialogs.last().find("ei voi luoda."), std::string::npos);
    EXPECT_EQ(f.sg.cell(col::Title, 2), "Tuoli");
    EXPECT_EQ(f.list_file_name, "x.vki");
    EXPECT_TRUE(f.list_modified);

    t.dialogs.answers.push_back(DialogResult::Yes);
    EXPECT_TRUE(run(lists + "talteen.vki"));
    EXPECT_TRUE(file_exists(lists + "talteen.vki"));
    // Only the successful save lets the queue be replaced. Clearing leaves just the header row
    // with no name and resets jarjestys to index 0; opening loads queue.vki.
    EXPECT_NE(f.sg.cell(col::Title, 1), "Lamppu");
    EXPECT_FALSE(f.list_modified);
    if (!via_open) {
      EXPECT_EQ(f.sg.row_count(), 2);
      EXPECT_EQ(f.sg.cell(col::Title, 1), "");
      EXPECT_EQ(f.sg.cell(col::Title, 0), "Kohteen nimi");
      EXPECT_EQ(f.list_file_name, "");
      EXPECT_EQ(f.jarjestys.item_index, 0);
    }
    // Deleted so that the second pass saves to a new file instead of meeting the overwrite
    // question.
    delete_file(lists + "talteen.vki");
  }
}

// Yes to the save question with no file answer queued cancels the save dialog, so the window stays
// open and the queue stays modified. The next close saves "loppu" with ".vki" added and then
// closes.
TEST_F(ListButtons, CloseWithUnsavedQueueStaysOpenWhenTheSaveDidNotHappen) {
  fill_queue();
  t.dialogs.answers.push_back(DialogResult::Yes);  // save? yes; the save dialog is cancelled
  EXPECT_FALSE(f.FormCloseQuery());
  EXPECT_TRUE(f.list_modified);

  t.dialogs.answers.push_back(DialogResult::Yes);
  choose(lists + "loppu");
  EXPECT_TRUE(f.FormCloseQuery());
  EXPECT_TRUE(file_exists(lists + "loppu.vki"));
}
