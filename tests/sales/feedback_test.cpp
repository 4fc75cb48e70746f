/*
 * Tests two things: the parser that turns a feedback-request HTML table into rows of purchase id,
 * item number, title, role, user and name, and the feedback window's grid handling. Two row
 * layouts are covered: in one the id sits on a check box, in the other on a button. A malformed
 * row must neither borrow a neighbour's fields nor let a non-numeric id through. The fixture fills
 * the window's grid through a test application, drives its page field, mark clicks and send
 * button, and reads results from the mark column and the last dialog text.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "sales/feedback_page.h"
#include "sales/tform10.h"
#include "test_app.h"

namespace {
// Layout A keeps the id in the value of an "ids" check box and the item number as the last path
// segment of the link. The party cell holds the role in small, the user in strong and the name in
// parentheses.
const std::string row_a =
    "<tr><td><input type=\"checkbox\" NAME=\"ids\" value=\"7000001\"></td><td><a "
    "href=\"/kohteet/matkaradio/50000009\">Matkaradio</a></td><td><small>Ostaja</small> "
    "<strong>ostaja1</strong> (Matti Meik\xe4l\xe4inen)</td></tr>";
// Layout B puts the id on a named button in its own cell after the link; the party cell follows
// the same small, strong and parenthesis pattern as layout A.
const std::string row_b =
    "<tr><td><a href=\"/kohteet/kirja-uusi/50000012\">Kirja (uusi)</a></td><td><button "
    "name=\"request-select-button\" value=\"7000002\">Valitse</button></td><td><small>Myyj\xe4"
    "</small> <strong>\xe4ij\xe4</strong> (\xc5sa)</td></tr>";
}  // namespace

TEST(FeedbackPage, BothLayoutsAndBadRows) {
  auto rows = read_feedback_requests("<table>" + row_a + row_a + "</table>");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].purchase_id, "7000001");
  EXPECT_EQ(rows[0].item, "50000009");
  EXPECT_EQ(rows[0].title, "Matkaradio");
  EXPECT_EQ(rows[0].role, "Ostaja");
  EXPECT_EQ(rows[0].user, "ostaja1");
  EXPECT_EQ(rows[0].name, "Matti Meik\xe4l\xe4inen");

  rows = read_feedback_requests("<table>" + row_b + row_b + "</table>");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].purchase_id, "7000002");
  EXPECT_EQ(rows[1].item, "50000012");
  EXPECT_EQ(rows[1].title, "Kirja (uusi)");
  EXPECT_EQ(rows[1].role, "Myyj\xe4");
  EXPECT_EQ(rows[1].user, "\xe4ij\xe4");
  EXPECT_EQ(rows[1].name, "\xc5sa");

  EXPECT_TRUE(read_feedback_requests("<p>Ei antamattomia palautteita.</p>").empty());
  // A row without its party does not take the next row's; an id that is not all digits
  // (which would add fields to the form) leaves the row out.
  std::string bare = row_a;
  // Cuts from the party's small tag up to the end of the row, leaving a row that still has an id,
  // item and title but no party at all.
  bare.erase(bare.find("<small>"), bare.find("</td></tr>") - bare.find("<small>"));
  std::string forged = row_a;
  // The seven digits become an id carrying an ampersand and another field, so this row must be
  // dropped. The three rows therefore yield two: the bare row and the last intact one.
  forged.replace(forged.find("7000001"), 7, "1&rating=negative");
  rows = read_feedback_requests(bare + forged + row_a);
  ASSERT_EQ(rows.size(), 2u);
  // Empty user and name show that the bare row did not pick up the party of the row after it.
  EXPECT_EQ(rows[0].user, "");
  EXPECT_EQ(rows[0].name, "");
  EXPECT_EQ(rows[1].user, "ostaja1");
}

TEST(FeedbackPage, DealIdComesFromTheRowsOwnTag) {
  // Rows of layout B whose button is written another way: the id is the button's own or
  // none, never the next row's.
  const std::string next =
      "<tr><td><a href=\"/kohteet/kello/50000013\">Kello</a></td><td><button "
      "name=\"request-select-button\" value=\"7000003\">Valitse</button></td></tr>";
  // An empty want means the row must be left out; the loop tests that with *c.want.
  struct Case {
    const char* button;
    const char* want;  // the first row's id; "" = the row is left out
  };
  // The variants are: swapped attribute order; upper-case tag and attributes among extra
  // attributes; no value at all; and a data-value attribute that only ends in "value" and must not
  // count.
  const Case cases[] = {
      {"<button name=\"request-select-button\" value=\"7000002\">", "7000002"},
      {"<button value=\"7000002\" name=\"request-select-button\">", "7000002"},
      {"<BUTTON class=\"b\" VALUE=\"7000002\" type=\"submit\" NAME=\"request-select-button\">",
       "7000002"},
      {"<button name=\"request-select-button\">", ""},
      {"<button data-value=\"7000009\" name=\"request-select-button\">", ""},
  };
  for (const Case& c : cases) {
    std::string first = row_b;
    // Replaces the whole opening button tag, from "<button" through the ">" before the caption,
    // with the case's variant.
    first.replace(first.find("<button"), first.find(">Valitse") + 1 - first.find("<button"),
                  c.button);
    const auto rows = read_feedback_requests("<table>" + first + next + "</table>");
    ASSERT_FALSE(rows.empty()) << c.button;
    // Whatever happens to the first row, the following row must still parse to its own id and
    // item.
    EXPECT_EQ(rows.back().purchase_id, "7000003") << c.button;
    EXPECT_EQ(rows.back().item, "50000013") << c.button;
    if (*c.want) {
      ASSERT_EQ(rows.size(), 2u) << c.button;
      EXPECT_EQ(rows[0].purchase_id, c.want) << c.button;
      EXPECT_EQ(rows[0].item, "50000012") << c.button;
    } else {
      EXPECT_EQ(rows.size(), 1u) << c.button;
    }
  }
  // The same holds for the check boxes of layout A.
  std::string value_first = row_a;
  // 26 is the length of the NAME/value pair, and the reordered pair has the same length, so the
  // row keeps its shape.
  value_first.replace(value_first.find("NAME=\"ids\" value=\"7000001\""), 26,
                      "value=\"7000005\" NAME=\"ids\"");
  std::string without = row_a;
  // 16 characters are the leading space plus value="7000001". The value-less row is dropped, so
  // the three rows give two, and the third keeps its own id.
  without.erase(without.find(" value=\"7000001\""), 16);
  const auto rows = read_feedback_requests(value_first + without + row_a);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].purchase_id, "7000005");
  EXPECT_EQ(rows[1].purchase_id, "7000001");
}

// Row 0 of sg10 is the header, so fill sets n+1 rows and writes item numbers 50000001 upward and
// ids 7000001 upward into rows 1..n.
class Feedback : public ::testing::Test {
 protected:
  TestApp t;
  TForm10& f() { return t.app->form10(); }
  void fill(int n) {
    f().sg10.set_row_count(n + 1);
    for (int r = 1; r <= n; ++r) {
      f().sg10.set_cell(TForm10::Kohde, r, std::to_string(50000000 + r));
      f().sg10.set_cell(TForm10::Nimi, r, "Kohde");
      f().sg10.set_cell(TForm10::Purchaseid, r, std::to_string(7000000 + r));
    }
  }
  // One character per data row: x when marked, a dot otherwise, so ".x." means only row 2 is
  // marked.
  std::string marks() {
    std::string s;
    for (int r = 1; r < f().sg10.row_count(); ++r)
      s += f().sg10.cell(TForm10::Valitse, r) == "x" ? 'x' : '.';
    return s;
  }
};

TEST_F(Feedback, PageNumberAndMarking) {
  // Expects 0, 11 and a non-number all to become 1, while 10 stays as typed.
  for (auto [in, out] : {std::pair{"0", "1"}, {"11", "1"}, {"sana", "1"}, {"10", "10"}}) {
    f().Edit1.text = in;
    f().Edit1Change();
    EXPECT_EQ(f().Edit1.text, out);
  }
  using B = TForm10::MouseButton;
  fill(3);
  f().sg10.set_cell(TForm10::Tila, 2, "OK");
  // Row 2 has status OK: a left click leaves it unmarked, and the right click that follows marks
  // it.
  f().sg10MouseDown(TForm10::Valitse, 2, B::Left);
  EXPECT_EQ(marks(), "...");
  f().sg10MouseDown(TForm10::Valitse, 2, B::Right);
  EXPECT_EQ(marks(), ".x.");
  f().sg10MouseDown(TForm10::Valitse, 0, B::Left);  // row 1 unmarked: mark all but OK rows
  EXPECT_EQ(marks(), "xxx");
  f().sg10MouseDown(TForm10::Valitse, 0, B::Left);  // row 1 marked: clear, OK rows kept
  EXPECT_EQ(marks(), ".x.");
  // A right click on the header marks every row, the OK row included.
  f().sg10MouseDown(TForm10::Valitse, 0, B::Right);
  EXPECT_EQ(marks(), "xxx");
}

TEST_F(Feedback, TextLengthAndNothingMarked) {
  fill(2);
  f().palauteteksti.set_text("ok");
  f().sg10.set_cell(TForm10::Valitse, 1, "x");
  // With a row marked but only two characters of text, the length message is expected. Three
  // characters pass that check, and with no row marked the nothing-selected message follows.
  f().XiButton4Click();
  EXPECT_EQ(t.dialogs.last(), "Palautteen on oltava v\xe4hint\xe4\xe4n 3 merkki\xe4!");
  f().palauteteksti.set_text("ok!");
  f().sg10.set_cell(TForm10::Valitse, 1, "");
  f().XiButton4Click();
  EXPECT_EQ(t.dialogs.last(), "Yht\xe4\xe4n kohdetta ei ole valittu..");
}
