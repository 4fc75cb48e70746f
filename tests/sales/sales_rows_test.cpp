/*
 * Tests the sales row helpers: price text to integer cents and back, buyer keys, and contact text
 * read by line position. It also tests placeholder filling in messages, stable sorting of grid
 * rows, the show and date filter that copies master rows into a view, and HTML address labels. The
 * rows helper writes one vector per grid row from row 1, leaving row 0 as the header, and column
 * reads one column back from row 1 down.
 */
#include "sales/sales_rows.h"

#include <gtest/gtest.h>

using namespace sales;

TEST(SalesMoney, CentsFromDecimalText) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"12.5", 1250}, {"12.50", 1250}, {"12.55", 1255}, {"3", 300},   {".5", 50},   {"0.005", 1},
      {"0.004", 0},   {"", 0},         {"abc", 0},      {"1.2.3", 0}, {"12,50", 0}, {"-1", 0}};
  // Only digits with at most one dot are read, and a third decimal rounds half up (0.005 gives 1,
  // 0.004 gives 0). A comma, sign, second dot, letters or empty text give 0.
  for (const auto& [text, cents] : cases) EXPECT_EQ(cents_of(text), cents) << text;
  EXPECT_EQ(cents_text(1250), "12.50");
  EXPECT_EQ(cents_text(5), "0.05");
  // cents_shortest drops trailing zero decimals: 1330 gives 13.3 and 1300 gives 13, while 1305
  // keeps both digits.
  EXPECT_EQ(cents_shortest(1330), "13.3");
  EXPECT_EQ(cents_shortest(1300), "13");
  EXPECT_EQ(cents_shortest(1305), "13.05");
}

TEST(SalesContact, KeyAndFieldsByPosition) {
  // buyer_key trims blanks, cuts at the slash and lower-cases the whole name.
  EXPECT_EQ(buyer_key(" \xc4ij\xe4\t/1000003"), "\xe4ij\xe4");
  EXPECT_EQ(buyer_key("Ostaja1"), "ostaja1");
  // Each word gets an upper-case first letter, runs of spaces collapse to one, and line breaks
  // stay.
  EXPECT_EQ(capitalize_contact("matti  meik\xe4l\xe4inen\r\nrantatie 5\r\n"),
            "Matti Meik\xe4l\xe4inen\r\nRantatie 5\r\n");

  // A buyer without e-mail and street keeps the town on its own line.
  const ContactFields f = contact_fields("liisa virtanen\r\n\r\n\r\n20100 turku\r\n0449\r\n");
  EXPECT_EQ(f.name, "Liisa Virtanen");
  EXPECT_EQ(f.street, "");
  EXPECT_EQ(f.town, "20100 Turku");
  EXPECT_EQ(address_lines(f), (std::vector<std::string>{"Liisa Virtanen", "20100 Turku"}));
  // The e-mail is never part of the address and keeps its letters.
  const ContactFields g =
      contact_fields("a b\r\nMix.Case@x.invalid\r\nkatu 1\r\n00100 x\r\n05\r\n");
  EXPECT_EQ(g.email, "Mix.Case@x.invalid");
  EXPECT_EQ(address_lines(g), (std::vector<std::string>{"A B", "Katu 1", "00100 X"}));
  // The memo text drops the blank lines and capitalizes, but keeps the phone.
  EXPECT_EQ(contact_memo_text("liisa\r\n\r\n\r\n20100 turku\r\n0449\r\n"),
            "Liisa\r\n20100 Turku\r\n0449\r\n");
}

TEST(SalesMessage, PlaceholdersInOnePass) {
  MessageValues v;
  v.ko = "Kirja %sum% 100%";
  v.sum = "12.50\x80";
  v.total = "13.3\x80";
  v.pk = "0.80\x80";
  // One pass means text brought in by a value, such as %sum% inside KO, is not replaced again.
  // %yht% and %total% both take total, while unknown %x% and a lone % stay.
  EXPECT_EQ(fill_message("%KO%: %sum% + %pk% = %yht% (%total%) %x% %", v),
            "Kirja %sum% 100%: 12.50\x80 + 0.80\x80 = 13.3\x80 (13.3\x80) %x% %");
}

namespace {
Grid rows(const std::vector<std::vector<std::string>>& data) {
  Grid g(Count, static_cast<int>(data.size()) + 1);
  for (std::size_t r = 0; r < data.size(); ++r)
    for (std::size_t c = 0; c < data[r].size(); ++c)
      g.set_cell(static_cast<int>(c), static_cast<int>(r) + 1, data[r][c]);
  return g;
}
std::vector<std::string> column(const Grid& g, int c) {
  std::vector<std::string> out;
  for (int r = 1; r < g.row_count(); ++r) out.push_back(g.cell(c, r));
  return out;
}
}  // namespace

TEST(SalesSort, KeysBarriersAndStability) {
  // Price: full cents, ties keep their order, an unreadable price stays where it is.
  Grid g = rows({{"", "1", "", "", "12.55"},
                 {"", "2", "", "", "12.51"},
                 {"", "3", "", "", "12.51"},
                 {"", "4", "", "", "x"},
                 {"", "5", "", "", "1.00"},
                 {"", "6", "", "", "0.50"}});
  // An unreadable price is a barrier: rows above and below it sort separately. So 12.55, 12.51,
  // 12.51 become rows 2, 3, 1 with the tie kept in order, x stays fourth, and 0.50 precedes 1.00.
  sort_sales_rows(g, Hinta, true);
  EXPECT_EQ(column(g, Kohde), (std::vector<std::string>{"2", "3", "1", "4", "6", "5"}));
  // Closing time newest first by year, month, day, time; an empty one never moves.
  Grid h = rows({{"", "a", "", "31.12.2025 23:59:59"},
                 {"", "b", "", "01.01.2026 00:00:00"},
                 {"", "c", "", ""},
                 {"", "d", "", "02.01.2026 10:00:00"},
                 {"", "e", "", "02.01.2026 09:00:00"}});
  sort_sales_rows(h, Sulkeutunut, false);
  // The empty date c splits the rows the same way: a and b swap to put the newer first, and d, e
  // are already newest first.
  EXPECT_EQ(column(h, Kohde), (std::vector<std::string>{"b", "a", "c", "d", "e"}));
  // Text columns lower-cased; the row moves whole.
  Grid t = rows({{"", "1", "\xf6ljy"}, {"", "2", "Banaani", "", "", "", "x"}, {"", "3", "apu"}});
  sort_sales_rows(t, Nimi, true);
  EXPECT_EQ(column(t, Nimi), (std::vector<std::string>{"apu", "Banaani", "\xf6ljy"}));
  // Banaani's row carries its paid mark with it to row 2.
  EXPECT_EQ(t.cell(Maksettu, 2), "x");
}

TEST(SalesFilter, ShowChoicesAndDateRange) {
  const Grid g = rows({{"", "1", "t", "05.03.2026 10:00:00", "", "", "", ""},
                       {"", "2", "t", "06.03.2026 10:00:00", "", "", "5.3", ""},
                       {"", "3", "t", "07.03.2026 10:00:00", "", "", "x", "x"},
                       {"", "4", "t", "", "", "", "", ""},
                       {"", "5", "t", "08.03.2026 10:00:00", "", "", " ", "6.3"}});
  // Show 0 keeps every dated row (row 4 has no date), 1 keeps unpaid rows, 2 keeps unsent rows,
  // and 3 keeps paid but unsent rows. The date range is inclusive yyyymmdd.
  const std::pair<SalesFilter, std::vector<std::string>> cases[] = {
      {{0, 0, 99991231}, {"1", "2", "3", "5"}}, {{1, 0, 99991231}, {"1", "5"}},
      {{2, 0, 99991231}, {"1", "2"}},           {{3, 0, 99991231}, {"2"}},
      {{0, 20260306, 20260307}, {"2", "3"}},
  };
  for (const auto& [f, expected] : cases) {
    // The view's extra column, master_row, holds each shown row's index in the master, which the
    // check below follows back.
    Grid view(Count + 1, 2);
    fill_view(g, view, f);
    std::vector<std::string> got;
    for (int r = 1; r < view.row_count(); ++r)
      if (!view.cell(Kohde, r).empty()) {
        got.push_back(view.cell(Kohde, r));
        EXPECT_EQ(g.cell(Kohde, std::stoi(view.cell(master_row, r))), view.cell(Kohde, r));
      }
    EXPECT_EQ(got, expected) << f.show << " " << f.from;
  }
  Grid view(Count + 1, 5);
  fill_view(g, view, {0, 20300101, 20301231});
  // When nothing matches, one empty data row is left rather than none.
  EXPECT_EQ(view.row_count(), 2);
  EXPECT_EQ(view.cell(Kohde, 1), "");
}

TEST(SalesLabels, ThreeToARowEscaped) {
  std::vector<std::string> contacts(7, "matti\r\nm@x\r\nkatu 1\r\n00100 x\r\n05\r\n");
  contacts[1] = "<b>Eve</b> & co\r\n\r\nKatu \"2\"\r\n00200 Y\r\n\r\n";
  contacts[2] = "";
  const std::string html = buyer_labels_html(contacts);
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t p = html.find(what); p != std::string::npos; p = html.find(what, p + 1)) ++n;
    return n;
  };
  // Seven contacts give seven cells, three to a table row. The empty contact still gets a cell
  // with an empty paragraph, and the e-mail never appears.
  EXPECT_EQ(count("<TR>"), 3u);
  EXPECT_EQ(count("</TR>"), 2u);
  EXPECT_EQ(count("<TD>"), 7u);
  EXPECT_NE(html.find("Matti<BR>Katu 1<BR>00100 X<BR></P>"), std::string::npos);
  // Names and addresses are HTML-escaped and capitalized before they go into the cells.
  EXPECT_NE(html.find("&lt;b&gt;Eve&lt;/b&gt; &amp; Co<BR>Katu &quot;2&quot;<BR>"),
            std::string::npos);
  EXPECT_EQ(html.find("m@x"), std::string::npos);
  EXPECT_NE(html.find("font-size:22px\"></P></TD>"), std::string::npos);
  EXPECT_EQ(html.substr(html.size() - label_page_end().size()), label_page_end());

  const std::string own = sender_labels_html({"Testi Myyj\xe4", "", "56789 <Testi>"});
  EXPECT_NE(own.find("font-size:10px\">Testi Myyj\xe4<BR>56789 &lt;Testi&gt;<BR></P></TD>"),
            std::string::npos);
  std::size_t tds = 0;
  for (std::size_t p = own.find("<TD>"); p != std::string::npos; p = own.find("<TD>", p + 1)) ++tds;
  // The sender sheet repeats the sender's address in 105 cells, skipping its blank line and
  // escaping angle brackets.
  EXPECT_EQ(tds, 105u);
}
