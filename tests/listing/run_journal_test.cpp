// The run journal: what rows get back from it however they arrive, what a cut-short
// write leaves, and when entries leave it.
#include "listing/run_journal.h"

#include <gtest/gtest.h>

#include "listing/list_files.h"
#include "listing/listing_row.h"
#include "temp_dir.h"
#include "util/files.h"

namespace {
Grid rows(int count) {
  Grid g(col::Count, count + 1);
  setup_listing_grid(g);
  for (int r = 1; r <= count; ++r) {
    g.set_cell(col::Title, r, "Rivi " + std::to_string(r));
    g.set_cell(col::OsastonId, r, "3");
    g.set_cell(col::Kuvaus, r, "<p>Rivi\r\n" + std::to_string(r) + "</p>");
    g.set_cell(col::Tyyli, r, "1");
    g.set_cell(col::Lahtohinta, r, "2.50");
    g.set_cell(col::Postinumero, r, "33100");
    g.set_cell(col::Image, r, "/data/ilmoitustenkuvat/a" + std::to_string(r) + ".jpg");
    g.set_cell(col::Valitse, r, "x");
  }
  return g;
}

struct State {
  std::string tila, id, mark;
  bool operator==(const State&) const = default;
};
std::ostream& operator<<(std::ostream& o, const State& s) {
  return o << "{" << s.tila << ", " << s.id << ", " << s.mark << "}";
}
State state(const Grid& g, int r) {
  return {g.cell(col::Tila, r), g.cell(col::UusiId, r), g.cell(col::Valitse, r)};
}

class RunJournalTest : public ::testing::Test {
 protected:
  TempDir dir;
  RunJournal journal{dir.folder()};
};

// Created rows come back "Virhe!" with their number, confirmed ones "OK" and unmarked,
// whatever the list file did to their cells on the way.
TEST_F(RunJournalTest, RowsGetBackWhatTheRunDid) {
  Grid g = rows(3);
  ASSERT_TRUE(journal.writable());
  ASSERT_TRUE(journal.created(g, 1, "lista.vki", "", "50000001"));
  ASSERT_TRUE(journal.created(g, 2, "lista.vki", "", "50000002"));
  ASSERT_TRUE(journal.confirmed("50000002"));

  // The list as saved before the run, read back through CSV: line breaks lost, a decimal
  // comma, the pictures found in another folder.
  Grid opened = rows(3);
  bool book = false;
  ASSERT_TRUE(load_csv(opened, csv_text(rows(3)), book));
  opened.set_cell(col::Lahtohinta, 1, "2,50");
  opened.set_cell(col::Image, 2, "a2.jpg");
  EXPECT_EQ(journal.restore(opened, "lista.csv"), 2);
  EXPECT_EQ(state(opened, 1), (State{"Virhe!", "50000001", "x"}));
  EXPECT_EQ(state(opened, 2), (State{"OK", "50000002", ""}));
  EXPECT_EQ(state(opened, 3), (State{"", "", "x"}));
  EXPECT_EQ(journal.restore(opened, "lista.csv"), 0);  // nothing more to give

  // Another listing of the same title is not this one.
  Grid other = rows(1);
  other.set_cell(col::Kuvaus, 1, "toinen");
  EXPECT_EQ(journal.restore(other, {}), 0);
}

// Two identical rows are two listings; a row created again after its first listing turned
// out a draft takes the later number, also when the list still names the earlier one.
TEST_F(RunJournalTest, TwinRowsAndRecreatedRowsKeepTheirOwnNumbers) {
  Grid g = rows(1);
  g.set_row_count(3);
  for (int c = 1; c < col::Count; ++c) g.set_cell(c, 2, g.cell(c, 1));
  ASSERT_TRUE(journal.created(g, 1, {}, "", "50000001"));
  ASSERT_TRUE(journal.created(g, 2, {}, "", "50000002"));
  ASSERT_TRUE(journal.created(g, 1, {}, "50000001", "50000003"));
  ASSERT_TRUE(journal.confirmed("50000003"));

  Grid fresh = g;
  EXPECT_EQ(journal.restore(fresh, {}), 2);
  EXPECT_EQ(state(fresh, 1).id, "50000002");  // the oldest live entry first
  EXPECT_EQ(state(fresh, 2), (State{"OK", "50000003", ""}));

  Grid saved = g;  // saved after the first attempt: "Virhe!" with the draft's number
  saved.set_cell(col::Tila, 1, "Virhe!");
  saved.set_cell(col::UusiId, 1, "50000001");
  EXPECT_EQ(journal.restore(saved, {}), 2);
  EXPECT_EQ(state(saved, 1), (State{"OK", "50000003", ""}));
  EXPECT_EQ(state(saved, 2), (State{"Virhe!", "50000002", "x"}));

  Grid unrelated = g;  // a number the journal never saw stays as it is
  unrelated.set_cell(col::Tila, 1, "OK");
  unrelated.set_cell(col::UusiId, 1, "40000000");
  unrelated.set_row_count(2);
  EXPECT_EQ(journal.restore(unrelated, {}), 0);
}

// Closed listings are found by their number alone, in any range of rows asked for.
TEST_F(RunJournalTest, RelistingsFollowTheClosedListingNumber) {
  Grid g = rows(2);
  g.set_cell(col::Kohde, 1, "41000001");
  g.set_cell(col::Kohde, 2, "41000002");
  ASSERT_TRUE(journal.created(g, 1, "suljetut.vkl", "", "50000001"));
  Grid fetched = rows(2);
  fetched.set_cell(col::Kohde, 1, "41000002");
  fetched.set_cell(col::Kohde, 2, "41000001");
  fetched.set_cell(col::Title, 2, "Otsikko muuttui");
  EXPECT_EQ(journal.restore(fetched, {}, 1, 1), 0);
  EXPECT_EQ(journal.restore(fetched, {}, 2, 2), 1);
  EXPECT_EQ(state(fetched, 2).id, "50000001");
}

// A record cut short by a kill is not read; the relisting file of earlier versions is
// taken over.
TEST_F(RunJournalTest, TornRecordsAreIgnoredAndOldFilesTakenOver) {
  Grid g = rows(2);
  ASSERT_TRUE(journal.created(g, 1, {}, "", "50000001"));
  ASSERT_TRUE(journal.confirmed("50000001"));
  ASSERT_TRUE(journal.created(g, 2, {}, "", "50000002"));
  std::string text;
  ASSERT_TRUE(read_file(journal.file(), text));
  // The power went while the last two records were written: one lost its end, one its
  // last digit and line end.
  const auto confirm = text.find("\nK\t") + 1;
  const auto second = text.find("\nC\t", confirm) + 1;
  const std::string cut =
      text.substr(0, second - 2) + "\n" + text.substr(second, text.size() - second - 11);
  ASSERT_TRUE(write_file_atomic(journal.file(), cut));
  ASSERT_TRUE(write_file_atomic(dir.folder() + "uudelleenilmoitus.kesken",
                                "41000001;50000009\r\nroskaa\r\n"));
  const auto entries = journal.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].new_id, "50000001");
  EXPECT_FALSE(entries[0].confirmed);
  EXPECT_EQ(entries[1].kohde, "41000001");
  EXPECT_EQ(entries[1].new_id, "50000009");
  EXPECT_FALSE(file_exists(dir.folder() + "uudelleenilmoitus.kesken"));
}

// An entry leaves only when a saved list shows it confirmed; a journal that cannot be
// written refuses every record.
TEST_F(RunJournalTest, EntriesLeaveWhenASavedListShowsThem) {
  Grid g = rows(3);
  for (int r = 1; r <= 3; ++r)
    ASSERT_TRUE(journal.created(g, r, {}, "", "5000000" + std::to_string(r)));
  ASSERT_TRUE(journal.confirmed("50000001"));
  ASSERT_TRUE(journal.confirmed("50000002"));
  journal.restore(g, {});
  g.set_cell(col::Tila, 2, "");  // the user's list does not show row 2's result
  journal.settle(g);
  std::vector<std::string> left;
  for (const JournalEntry& e : journal.entries()) left.push_back(e.new_id);
  EXPECT_EQ(left, (std::vector<std::string>{"50000002", "50000003"}));

  RunJournal nowhere(dir.folder() + "puuttuu/");
  EXPECT_FALSE(nowhere.writable());
  EXPECT_FALSE(nowhere.created(g, 1, {}, "", "50000004"));
  EXPECT_FALSE(journal.created(g, 1, {}, "", "ei numero"));
}
}  // namespace
