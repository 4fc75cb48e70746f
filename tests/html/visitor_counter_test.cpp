// The visitor counter: added at the end, renewed in place, or left alone when its tag is
// not where it should be.
#include "html/visitor_counter.h"

#include <gtest/gtest.h>

namespace {
// Settings for style 1, red and counter number 123456 on the given address; the default address is
// a valid https one.
CounterSettings settings(std::string address = "https://laskuri.example/laskuri1/laskuri.php") {
  CounterSettings s;
  s.serveri = std::move(address);
  s.style = 1;
  s.colour = clRed;
  s.number = "123456";
  s.maker_hosts = {"www.maker.example", "maker.example"};
  s.product_page = "https://www.maker.example/";
  return s;
}
// The src the default settings produce: the address followed by the number, the style and the
// colour as six hex digits, with clRed giving FF0000.
const std::string ref =
    "src=\"https://laskuri.example/laskuri1/laskuri.php?nro=123456&tyyppi=1&vari=FF0000\">";
}  // namespace

// A description with no counter gets one appended in a <P>, linked to product_page unless the text
// names one of maker_hosts. An existing counter img has its src attribute rewritten in place,
// whatever the case of SRC and the file name, while the rest of the tag, its link and the
// surrounding text stay. An unquoted src, a tag that never closes or an address outside any tag
// gives NotFound and leaves the text unchanged.
TEST(VisitorCounter, InsertAndRenew) {
  struct Case {
    const char* name;
    std::string description;
    CounterOutcome outcome;
    std::string expected;  // empty: unchanged
  };
  const std::string old_counter =
      "<a href=\"x\"><img border=0 src=\"http://old/laskuri.php?nro=1&tyyppi=0&vari=000000\"></a>";
  const Case cases[] = {
      {"plain text gets the linked counter at the end", "Hieno kuppi", CounterOutcome::Added,
       "Hieno kuppi<P><a href=\"https://www.maker.example/\" target=\"_blank\"><img " + ref +
           "</a></P>"},
      {"a description naming the maker gets it without the link", "Katso maker.example<br>",
       CounterOutcome::Added, "Katso maker.example<br><P><img " + ref + "</P>"},
      {"renewal keeps the place, the link and the text around it",
       "<p>alku</p><img src=\"a.jpg\">" + old_counter + "<p>loppu</p>", CounterOutcome::Renewed,
       "<p>alku</p><img src=\"a.jpg\"><a href=\"x\"><img border=0 " + ref + "</a><p>loppu</p>"},
      {"upper-case SRC is renewed as well", "<IMG SRC=\"http://old/LASKURI.PHP?nro=5\">!",
       CounterOutcome::Renewed, "<IMG " + ref + "!"},
      {"a counter with an unquoted src leaves an earlier picture alone",
       "<img src=\"kuva.jpg\"><p>teksti</p><img src=http://old/laskuri.php?nro=1>",
       CounterOutcome::NotFound, ""},
      {"a counter tag that never closes is left alone", "<img src=\"http://old/laskuri.php?nro=1",
       CounterOutcome::NotFound, ""},
      {"the address as plain text is not a tag", "osoite laskuri.php?nro=1 on t\xe4ss\xe4",
       CounterOutcome::NotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CounterResult r = lisaa_kavijalaskuri(c.description, settings());
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.description, c.expected.empty() ? c.description : c.expected);
  }
}

// An empty address, another scheme, a missing host, a space or a bare file name gives BadAddress,
// and the description is returned as it was.
TEST(VisitorCounter, AddressMustBeHttpAndIsEscaped) {
  for (const char* bad : {"", "ftp://x/laskuri.php", "javascript:alert(1)", "http://",
                          "https://a b/laskuri.php", "laskuri.php"}) {
    SCOPED_TRACE(bad);
    const CounterResult r = lisaa_kavijalaskuri("kuvaus", settings(bad));
    EXPECT_EQ(r.outcome, CounterOutcome::BadAddress);
    EXPECT_EQ(r.description, "kuvaus");
  }
  // A quote inside a valid address is written as &quot; in the src, so the attribute stays one
  // value with no raw quote left.
  const CounterResult r =
      lisaa_kavijalaskuri("", settings("http://x/laskuri.php\"onerror=\"alert(1)"));
  ASSERT_EQ(r.outcome, CounterOutcome::Added);
  EXPECT_NE(r.description.find("src=\"http://x/laskuri.php&quot;onerror=&quot;alert(1)?nro="),
            std::string::npos);
  EXPECT_EQ(r.description.find("\"onerror"), std::string::npos);
}
