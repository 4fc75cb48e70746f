// Readers of the open listings' pages and the grid's keys, totals and export table.
#include "listings/open_listings.h"

#include <gtest/gtest.h>

namespace {
// One block of the website's own sales list, as the marketplace writes it.
std::string block(const std::string& id, const std::string& title, const std::string& quantity,
                  const std::string& price, const std::string& extra, const std::string& closing) {
  return "<div class=\"row-fluid item\">\n<div class=\"span2\"><a href=\"/www/kohteet/nimi/" + id +
         "\"><img src=\"https://kuvat.example/1_orig.jpg\"></a></div>\n<div class=\"span5\">"
         "<a href=\"/www/kohteet/nimi/" +
         id + "\">" + title + "</a>" + quantity + "</div>\n<div>\t<strong>" + price +
         "</strong>\r\n" + extra + "</div>\n<span class=\"closingtime\">" + closing +
         "</span><span class=\"status\">Avoin</span>\n</div>\n";
}
}  // namespace

TEST(OpenListingsPage, WebsiteBlockGivesItsCells) {
  struct Case {
    std::string chunk;
    int year;
    OpenCells want;
  };
  const Case cases[] = {
      {block("50000012", "Polkupy\xf6r\xe4 28&quot;", " (3 kpl)", "1 234,50 &euro;",
             "<small>12 huutajaa</small> Osta heti <strong>25 &euro;</strong>",
             "12.3.2024 klo 14:00"),
       2024,
       {"Polkupy\xf6r\xe4 28\"", "3", "12.3 klo 14:00", "1234.50", "25.00", "12", "1"}},
      {block("50000013", "Kuppi", "", "15 &euro;", "<small>1 huutaja</small>", "2 h 30 min"),
       2024,
       {"Kuppi", "1", "2h 30min", "15.00", "", "1", "1"}},
      // A year after the current one stays; no bids, no buy now.
      {block("50000014", "Lapio", "", "4,5 &euro;", "<small>0 huutajaa</small>",
             "5.1.2025 klo 09:00"),
       2024,
       {"Lapio", "1", "5.1.2025 klo 09:00", "4.5", "", "0", "1"}},
  };
  for (const Case& c : cases) {
    const std::string id = c.chunk.substr(c.chunk.find("nimi/") + 5, 8);
    const OpenCells got = read_website_fragment(c.chunk, id, c.year);
    EXPECT_EQ(got.title, c.want.title) << id;
    EXPECT_EQ(got.quantity, c.want.quantity) << id;
    EXPECT_EQ(got.closing, c.want.closing) << id;
    EXPECT_EQ(got.price, c.want.price) << id;
    EXPECT_EQ(got.buy_now, c.want.buy_now) << id;
    EXPECT_EQ(got.bids, c.want.bids) << id;
    EXPECT_EQ(got.pictures, c.want.pictures) << id;
  }
  // Pictures count only from https addresses.
  std::string plain = block("50000015", "X", "", "1 &euro;", "", "1.1.2024 klo 10:00");
  plain.replace(plain.find("https:"), 6, "http:");
  EXPECT_EQ(read_website_fragment(plain, "50000015", 2024).pictures, "");
}

TEST(OpenListingsPage, WebsiteWalkTakesTheRangeAndEndsAtThePaging) {
  std::string page1 = "<html>";
  for (int k = 1; k <= 3; ++k)
    page1 += block(std::to_string(50000000 + k), "T" + std::to_string(k), "", "1 &euro;", "",
                   "1.1.2024 klo 10:00");
  page1 += "<div class=\"paging\">1</div><p>Osta heti 99 huutajaa</p></html>";
  // A block whose link is no listing number is passed over but counted.
  const std::string odd = block("5000", "Rikki", "", "1 &euro;", "", "");
  const std::string pages = page1 + "<html>" + odd + "<hr /><p>(9 kpl)</p></html>";

  auto ids = [](const std::vector<ListingChunk>& chunks) {
    std::string s;
    for (const auto& c : chunks) s += c.id.substr(6) + " ";
    return s;
  };
  EXPECT_EQ(ids(website_listing_chunks(pages, 0, 100)), "01 02 03 ");
  EXPECT_EQ(ids(website_listing_chunks(pages, 1, 100)), "02 03 ");
  EXPECT_EQ(ids(website_listing_chunks(pages, 51, 1)), "02 ");
  EXPECT_EQ(ids(website_listing_chunks(pages, 0, 2)), "01 02 ");
  // The last block of every page stops at its paging: the footer and the next page's
  // header are not read as its own.
  for (const std::string& text : {page1, pages}) {
    const auto chunks = website_listing_chunks(text, 0, 100);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[2].text.find("Osta heti"), std::string::npos);
    EXPECT_EQ(read_website_fragment(chunks[2].text, chunks[2].id, 2024).bids, "0");
    EXPECT_EQ(read_website_fragment(chunks[2].text, chunks[2].id, 2024).buy_now, "");
  }
  // The number is the block's own link's, whatever its title writes.
  for (const char* title : {"Osa itemid=12345678&amp;x", "Katso /kohteet/muu/50000099"}) {
    const auto chunks =
        website_listing_chunks(block("50000011", title, "", "1 &euro;", "", ""), 0, 100);
    ASSERT_EQ(chunks.size(), 1u) << title;
    EXPECT_EQ(chunks[0].id, "50000011") << title;
  }
}

TEST(OpenListingsPage, ApiObjectsAreCutBeforeTheyAreDecoded) {
  const std::string pages =
      R"({"links":[],"items":[{"links":[{"href":"https://a/1.1/items/50000011"}],"id":50000011,)"
      R"("title":"Kello \"vanha\"","currentPrice":12.5,"buyNowPrice":null,"bidderCount":2,)"
      R"("closingTime":"2024-03-12T14:05:00+0200","status":"open","image":{"original":"k.jpg"}},)"
      R"({"links":[{"href":"https://a/1.1/items/50000012"}],"id":50000012,)"
      R"("title":"Kuppi \",{\"links\":[{\"href\":\"/items/50000099\"}]","currentPrice":0,)"
      R"("buyNowPrice":25,"closingTime":"2024-03-13T09:00:00+0200","status":"open"}],)"
      R"("paging":{"page":1}})";
  const auto chunks = api_listing_chunks(pages, 0, 100);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].id, "50000011");
  EXPECT_EQ(chunks[1].id, "50000012");

  const OpenCells a = read_api_object(chunks[0].text);
  EXPECT_EQ(a.title, "Kello \"vanha\"");
  EXPECT_EQ(a.price, "12.50");
  EXPECT_EQ(a.buy_now, "");
  EXPECT_EQ(a.bids, "2");
  EXPECT_EQ(a.closing, "12.03 14:05");
  EXPECT_EQ(a.pictures, "1");
  const OpenCells b = read_api_object(chunks[1].text);
  EXPECT_EQ(b.price, "");
  EXPECT_EQ(b.buy_now, "25.00");
  EXPECT_EQ(b.bids, "0");
  EXPECT_EQ(b.pictures, "");
  EXPECT_EQ(api_listing_chunks(pages, 1, 100).size(), 1u);
}

TEST(OpenListingsPage, PageAddressAndEditIdBelongToTheListing) {
  const std::string www = "https://www.tuvora.test/";
  EXPECT_EQ(listing_page_address(www, "<a href=\"/kohteet/kello/50000011\">", "50000011"),
            www + "kohteet/kello/50000011");
  // Another listing's address in the piece, or none: the number decides.
  EXPECT_EQ(listing_page_address(www, "<a href=\"/kohteet/muu/50000099\">", "50000011"),
            www + "kohteet/50000011");
  EXPECT_EQ(listing_page_address(www, "{\"title\":\"x\"}", "50000011"), www + "kohteet/50000011");

  struct Case {
    const char* page;
    const char* want;
  };
  const Case cases[] = {
      {"<p>Kohde 50000011</p><form action=\"/muokkaa-ilmoitusta/700000001/kuvaus\">", "700000001"},
      // A title may write an edit address; the form's own action decides.
      {"<p>Kohde 50000011: Osa /muokkaa-ilmoitusta/99/kuvaus</p><input value=\"/muokkaa-"
       "ilmoitusta/98/kuvaus\"><FORM ACTION=\"/muokkaa-ilmoitusta/12/kuvaus\">",
       "12"},
      {"Kohde 50000011 <form action=\"/muokkaa-ilmoitusta/12/kauppatapa\">", ""},
      {"<form action=\"/muokkaa-ilmoitusta/700000001/kuvaus\">", ""},  // not this listing's page
      {"Kohde 50000011 /muokkaa-ilmoitusta/700000001", ""},
      {"Kohde 50000011 /muokkaa-ilmoitusta/abc/kuvaus", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(edit_id_of_page(c.page, "50000011"), c.want) << c.page;

  std::string date, time;
  ASSERT_TRUE(edit_end_date("2024-03-12T14:05:00+0200", date, time));
  EXPECT_EQ(date + " " + time, "2024-03-12 14:05");
  EXPECT_FALSE(edit_end_date("2024-03-12", date, time));
  EXPECT_FALSE(edit_end_date("", date, time));
}

TEST(OpenListingsGrid, SortsByTheColumnsKeys) {
  Grid g(ocol::Count, 4);
  const char* rows[][4] = {{"50000001", "12.03 14:00", "9.50", "3"},
                           {"50000002", "01.04 08:00", "10.00", "12"},
                           {"50000003", "28.02 23:00", "100.00", "0"}};
  for (int r = 1; r <= 3; ++r) {
    g.set_cell(ocol::Kohde, r, rows[r - 1][0]);
    g.set_cell(ocol::Sulkeutuu, r, rows[r - 1][1]);
    g.set_cell(ocol::HintaNyt, r, rows[r - 1][2]);
    g.set_cell(ocol::Huutoja, r, rows[r - 1][3]);
  }
  auto order = [&] {
    std::string s;
    for (int r = 1; r <= 3; ++r) s += g.cell(ocol::Kohde, r).back();
    return s;
  };
  jarjesta9(g, ocol::Sulkeutuu, true);
  EXPECT_EQ(order(), "312");
  jarjesta9(g, ocol::HintaNyt, true);
  EXPECT_EQ(order(), "123");
  jarjesta9(g, ocol::Huutoja, false);
  EXPECT_EQ(order(), "213");
  // Short cells sort without reading past their end.
  EXPECT_EQ(open_sort_key("1", ocol::Sulkeutuu), "1");
}

TEST(OpenListingsGrid, TotalsCountQuantityAndCents) {
  Grid g(ocol::Count, 4);
  g.set_cell(ocol::HintaNyt, 1, "10.00");
  g.set_cell(ocol::Kpl, 1, "2");
  g.set_cell(ocol::HintaNyt, 2, "5.50");
  g.set_cell(ocol::Kpl, 2, "x");
  g.set_cell(ocol::HintaNyt, 3, "");  // no price: not counted
  EXPECT_EQ(totals_text(g), "3kpl yht. 25.5\x80");
  // A listing closed early is not open any more: the totals leave it out, whatever its
  // price; the rows of the other states are open listings and count.
  g.set_row_count(7);
  int r = 3;
  for (const char* state : {"Suljettu", "Avoin", "OK", "Virhe!"}) {
    g.set_cell(ocol::HintaNyt, r, "100.00");
    g.set_cell(ocol::Tila, r++, state);
  }
  EXPECT_EQ(totals_text(g), "6kpl yht. 325.5\x80");
}

TEST(OpenListingsGrid, ExportTableKeepsTheGridsOrder) {
  Grid g(ocol::Count, 3);
  for (int c = 0; c < ocol::Count; ++c) g.set_cell(c, 0, open_headers[static_cast<std::size_t>(c)]);
  g.set_cell(ocol::Title, 1, "Kello");
  g.set_cell(ocol::Kohde, 1, "50000011");
  g.set_cell(ocol::Nro, 2, "oma");
  std::array<bool, ocol::Count> chosen{};
  chosen[ocol::Title] = chosen[ocol::Kohde] = true;
  Grid t = export_table(g, chosen);
  ASSERT_EQ(t.col_count(), 2);
  EXPECT_EQ(t.cell(0, 0), "Kohde");
  EXPECT_EQ(t.cell(1, 1), "Kello");
  // The number column shows the row numbers the grid draws.
  chosen[ocol::Nro] = true;
  t = export_table(g, chosen);
  EXPECT_EQ(t.cell(0, 1), "1");
  EXPECT_EQ(t.cell(0, 2), "");
}

TEST(OpenListingsPage, EntitiesOfTitlesAreDecoded) {
  EXPECT_EQ(
      decode_entities("A &amp; B &lt;3&gt; &quot;x&quot; &#39;y&#39; &#228; &euro; &bogus; &"),
      "A & B <3> \"x\" 'y' \xe4 \x80 &bogus; &");
  // A long run of "&" without ";" is passed over in one go (a search to the end for every
  // "&" would take minutes here).
  const std::string run(2'000'000, '&');
  EXPECT_EQ(decode_entities(run + "&amp;"), run + "&");
}
