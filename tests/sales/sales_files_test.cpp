#include "sales/sales_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "temp_dir.h"
#include "util/files.h"

namespace {
Grid sample() {
  Grid g(10, 3);
  const char* headers[] = {"Nro",        "Kohde",    "Kohteen nimi", "Sulkeutunut", "Hinta",
                           "Muuttiedot", "Maksettu", "L\xe4hetetty", "Ostaja",      "Tunnus"};
  for (int c = 0; c < 10; ++c) g.set_cell(c, 0, headers[c]);
  g.set_cell(1, 1, "12345678");
  g.set_cell(2, 1, "P\xf6yt\xe4lamppu (2 KPL)");
  g.set_cell(3, 1, "02.12.2026 18:00:00");
  g.set_cell(4, 1, "12.50");
  g.set_cell(5, 1, "Toimituskulut:6.90<BR>Soita ensin");
  g.set_cell(6, 1, "3.12");
  g.set_cell(8, 1, "Matti M\r\nm@x.invalid\r\nRantatie 5\r\n00100 Helsinki\r\n0501\r\n");
  g.set_cell(9, 1, "ostaja1/1000002");
  g.set_cell(1, 2, "12345679");
  g.set_cell(2, 2, "Lone\nline and\rcarriage");
  return g;
}

std::uint16_t u16_at(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    (static_cast<unsigned char>(b[at + 1]) << 8));
}
}  // namespace

TEST(SalesTextList, RoundTripKeepsCellsAndBreaks) {
  const Grid g = sample();
  const std::string text = sales_text_list(g);
  EXPECT_EQ(text.substr(0, 6), "10,3\r\n");
  EXPECT_NE(text.find("8,1,Matti M<BR>m@x.invalid<BR>"), std::string::npos);
  Grid back(1, 1);
  ASSERT_TRUE(read_sales_text_list(text, back));
  ASSERT_EQ(back.row_count(), 3);
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 2; ++r)
      if (c != 5) {
        EXPECT_EQ(back.cell(c, r), g.cell(c, r)) << c << "," << r;
      }
  // A note's "<BR>" is a line break in the file's notation, and reads back as one.
  EXPECT_EQ(back.cell(5, 1), "Toimituskulut:6.90\r\nSoita ensin");
  // A lone LF or CR cannot split a line of the file; it comes back as a line break.
  EXPECT_EQ(back.cell(2, 2), "Lone\r\nline and\r\ncarriage");
}

TEST(SalesTextList, ReadsLinesOfTheFormat) {
  Grid g(1, 1);
  ASSERT_TRUE(read_sales_text_list("10,6\r\n3,5,a<BR>b\r\n1,1,<BR>x\n2,1,a,b,c\r\n", g));
  EXPECT_EQ(g.cell(3, 5), "a\r\nb");
  EXPECT_EQ(g.cell(1, 1), "x");  // a leading break is dropped
  EXPECT_EQ(g.cell(2, 1), "a,b,c");
}

TEST(SalesTextList, SizesAndPositionsFromTheFileAreNotTrusted) {
  Grid g(1, 1);
  for (const char* bad : {"", "\r\n1,1,x", "abc\r\n", "-3,2\r\n", "5,x\r\n", "0,0\r\n"})
    EXPECT_FALSE(read_sales_text_list(bad, g)) << bad;
  // A huge count gives a grid no larger than the cells present allow; cells outside are
  // skipped.
  ASSERT_TRUE(
      read_sales_text_list("999999999,999999999\r\n1,1,a\r\n70,1,b\r\n1,99999,c\r\n"
                           "x,1,d\r\n1,-1,e\r\n1,2\r\n",
                           g));
  EXPECT_EQ(g.col_count(), 2);
  EXPECT_LE(g.row_count(), static_cast<int>(sales_file_cells_per_line * 2 + sales_file_min_cells));
  EXPECT_EQ(g.cell(1, 1), "a");
  // Inside the declared size only.
  ASSERT_TRUE(read_sales_text_list("3,2\r\n5,1,a\r\n1,4,b\r\n2,1,c\r\n", g));
  EXPECT_EQ(g.col_count(), 3);
  EXPECT_EQ(g.row_count(), 2);
  EXPECT_EQ(g.cell(2, 1), "c");
}

TEST(SalesTextList, ASmallFileCannotAskForALargeGrid) {
  struct Case {
    const char* name;
    std::string text;
  };
  std::string far_column = "64,999999999\r\n63,1,x\r\n";
  for (int r = 2; r < 20000; ++r) far_column += "0," + std::to_string(r) + ",x\n";
  const Case cases[] = {
      {"blank lines", "64,999999999\r\n0,0,Nro" + std::string(200000, '\n')},
      {"far rows", "64,999999999\r\n0,0,Nro\r\n0,150000,x\r\n5,199999,y\r\n"},
      {"one far column", far_column},
  };
  for (const Case& c : cases) {
    Grid g(1, 1);
    ASSERT_TRUE(read_sales_text_list(c.text, g)) << c.name;
    const std::size_t cells =
        static_cast<std::size_t>(g.col_count()) * static_cast<std::size_t>(g.row_count());
    // At most a few cells per line with a cell: never a grid the size of the file's lines.
    EXPECT_LE(cells, sales_file_cells_per_line * (c.text.size() / 6) + sales_file_min_cells)
        << c.name;
    EXPECT_EQ(g.cell(0, 0), c.name == std::string("one far column") ? "" : "Nro") << c.name;
  }
  // A list as the window writes it is read whole.
  Grid list(10, 3001);
  for (int r = 0; r < 3001; ++r)
    for (int c = 1; c < 10; ++c) list.set_cell(c, r, std::to_string(r * 10 + c));
  Grid back(1, 1);
  ASSERT_TRUE(read_sales_text_list(sales_text_list(list), back));
  EXPECT_EQ(back.col_count(), 10);
  EXPECT_EQ(back.row_count(), 3001);
  EXPECT_EQ(back.cell(9, 3000), "30009");

  // A file larger than any list is not read.
  TempDir dir;
  const std::string big = dir.folder() + "iso.vks";
  std::string bytes = "10,2\r\n";
  while (bytes.size() <= sales_file_max_bytes) bytes += "1,1,50000001\r\n";
  ASSERT_TRUE(write_file_atomic(big, bytes));
  Grid g(1, 1);
  EXPECT_FALSE(read_sales_file(big, g));
}

TEST(SalesWorksheet, LayoutOfTheBlocks) {
  EXPECT_EQ(worksheet_prologue().size(), worksheet_prologue_size);
  Grid g(2, 2);
  g.set_cell(0, 0, "A");
  g.set_cell(1, 1, std::string(300, 'x'));
  const std::string b = sales_worksheet(g, {24, -1});
  // BOF of a BIFF4 worksheet.
  EXPECT_EQ(u16_at(b, 0), 0x0409);
  EXPECT_EQ(u16_at(b, 6), 0x0010);
  // Two COLINFO records: width in pixels x 40, a hidden column as 100 pixels.
  std::size_t at = worksheet_prologue_size;
  EXPECT_EQ(u16_at(b, at), 0x007D);
  EXPECT_EQ(u16_at(b, at + 2), 12);
  EXPECT_EQ(u16_at(b, at + 8), 24 * 40);
  EXPECT_EQ(u16_at(b, at + 10), 15);
  EXPECT_EQ(u16_at(b, at + 16 + 8), 100 * 40);
  at += 32 + 34;
  // Four LABEL records, row by row, empty cells included.
  EXPECT_EQ(u16_at(b, at), 0x0204);
  EXPECT_EQ(u16_at(b, at + 2), 8 + 1);
  EXPECT_EQ(u16_at(b, at + 8), 21);
  at += 4 + 9;  // (0,0) "A"
  at += 12;     // (1,0) empty
  at += 12;     // (0,1) empty
  EXPECT_EQ(u16_at(b, at + 2), 308);
  EXPECT_EQ(u16_at(b, at + 4), 1);
  EXPECT_EQ(u16_at(b, at + 6), 1);
  EXPECT_EQ(u16_at(b, at + 10), 300);
  at += 4 + 308;
  EXPECT_EQ(b.size() - at, 89u);
  EXPECT_EQ(u16_at(b, b.size() - 4), 0x000A);  // EOF
}

TEST(SalesWorksheet, RoundTripAndDamagedFiles) {
  const Grid g = sample();
  const std::string b = sales_worksheet(g, std::vector<int>(10, 50));
  Grid back(1, 1);
  ASSERT_TRUE(read_sales_worksheet(b, back));
  EXPECT_EQ(back.col_count(), worksheet_read_cols);
  for (int c = 0; c < 10; ++c)
    for (int r = 0; r < 3; ++r) EXPECT_EQ(back.cell(c, r), g.cell(c, r));

  // Too short, and cut at every length: never read past the end.
  EXPECT_FALSE(read_sales_worksheet(b.substr(0, worksheet_fixed_size), back));
  for (std::size_t n = worksheet_fixed_size + 1; n < b.size(); n += 7) {
    Grid cut(1, 1);
    read_sales_worksheet(b.substr(0, n), cut);
    EXPECT_LE(cut.row_count(), 3);
  }
  // Cell positions beyond the grid's columns or the file's possible rows are ignored.
  Grid wide(25, 1);
  wide.set_cell(24, 0, "far");
  wide.set_cell(0, 0, "near");
  Grid w(1, 1);
  ASSERT_TRUE(read_sales_worksheet(sales_worksheet(wide, {}), w));
  EXPECT_EQ(w.cell(0, 0), "near");
  EXPECT_EQ(w.col_count(), worksheet_read_cols);
  std::string forged = sales_worksheet(wide, {});
  const std::size_t label = forged.size() - 89 - (12 + 3);  // the last cell "far"
  forged[label + 4] = '\xff';
  forged[label + 5] = '\xff';  // row 65535
  ASSERT_TRUE(read_sales_worksheet(forged, w));
  EXPECT_LT(w.row_count(), 1000);
}

TEST(SalesWorksheet, LongTextIsCutToTheRecordLimit) {
  Grid g(1, 1);
  g.set_cell(0, 0, std::string(70000, 'y'));
  Grid back(1, 1);
  ASSERT_TRUE(read_sales_worksheet(sales_worksheet(g, {}), back));
  EXPECT_EQ(back.cell(0, 0).size(), worksheet_max_text);
}

// A spreadsheet program that reads BIFF4 reads the same cells.
TEST(SalesWorksheet, SpreadsheetProgramReadsIt) {
  if (std::system("command -v soffice > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "soffice is not installed";
  TempDir dir;
  Grid g = sample();
  g.set_cell(2, 2, "Toinen rivi");
  const std::string xls = dir.folder() + "myydyt.xls";
  ASSERT_TRUE(write_file_atomic(xls, sales_worksheet(g, std::vector<int>(10, 60))));
  const std::string command =
      "cd '" + dir.folder() + "' && HOME='" + dir.folder() +
      "' soffice --headless --convert-to "
      "'csv:Text - txt - csv (StarCalc):44,34,1' myydyt.xls > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string csv;
  ASSERT_TRUE(read_file(dir.folder() + "myydyt.csv", csv));
  EXPECT_NE(csv.find("Nro,Kohde,Kohteen nimi,Sulkeutunut,Hinta,Muuttiedot,Maksettu,L\xe4hetetty"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("12345678,P\xf6yt\xe4lamppu (2 KPL),02.12.2026 18:00:00"), std::string::npos)
      << csv;
  EXPECT_NE(csv.find("Toinen rivi"), std::string::npos) << csv;
}
