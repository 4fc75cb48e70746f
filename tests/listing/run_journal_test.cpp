// The run journal: what rows get back from it and from which runs, what a cut-short or
// damaged file does, when entries leave it, journals of the earlier version, and the lock
// that keeps runs one at a time.
#include "listing/run_journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "listing/list_files.h"
#include "listing/listing_row.h"
#include "manual_clock.h"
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
  ManualClock clock;
  RunJournal journal{dir.folder(), &clock};
  std::string list() { return dir.folder() + "lista.vki"; }
  RowSource queue() { return {list(), false}; }
};

// Created rows come back "Virhe!" with their number, confirmed ones "OK" and unmarked,
// whatever the list file did to their cells on the way.
TEST_F(RunJournalTest, RowsGetBackWhatTheRunDid) {
  Grid g = rows(3);
  journal.start_run(queue());
  ASSERT_EQ(journal.refusal(), "");
  ASSERT_TRUE(journal.created(g, 1, "", "50000001"));
  ASSERT_TRUE(journal.created(g, 2, "", "50000002"));
  ASSERT_TRUE(journal.confirmed("50000002"));

  // The list as saved before the run, read back through CSV: line breaks lost, a decimal
  // comma, the pictures found in another folder.
  Grid opened = rows(3);
  bool book = false;
  ASSERT_TRUE(load_csv(opened, csv_text(rows(3)), book));
  opened.set_cell(col::Lahtohinta, 1, "2,50");
  opened.set_cell(col::Image, 2, "a2.jpg");
  RunJournal later(dir.folder(), &clock);
  const RestoreResult r = later.restore(opened, queue());
  EXPECT_EQ(r.changed, 2);
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[1].row, 2);
  EXPECT_TRUE(r.rows[1].confirmed);
  EXPECT_EQ(state(opened, 1), (State{"Virhe!", "50000001", "x"}));
  EXPECT_EQ(state(opened, 2), (State{"OK", "50000002", ""}));
  EXPECT_EQ(state(opened, 3), (State{"", "", "x"}));
  EXPECT_EQ(later.restore(opened, queue()).changed, 0);  // nothing more to give

  // Another listing of the same title is not this one.
  Grid other = rows(1);
  other.set_cell(col::Kuvaus, 1, "toinen");
  EXPECT_EQ(later.restore(other, queue()).changed, 0);
}

// An entry is its list's and its time's: another list file, or the same file after the
// time bound, gets nothing; the closed listings' side never gives queue rows anything.
TEST_F(RunJournalTest, EntriesBelongToTheirListAndTheirTime) {
  Grid g = rows(2);
  ASSERT_TRUE(write_file_atomic(list(), "x"));
  journal.start_run(queue());
  ASSERT_TRUE(journal.created(g, 1, "", "50000001"));
  Grid relisted = rows(1);
  relisted.set_cell(col::Kohde, 1, "41000001");
  RunJournal relisting(dir.folder(), &clock);
  relisting.start_run({dir.folder() + "suljetut.vkl", true});
  ASSERT_TRUE(relisting.created(relisted, 1, "", "50000002"));

  const std::string moved = dir.folder() + "siirretty.vki";
  ASSERT_TRUE(rename_file(list(), moved));  // a list moved keeps its inode
  struct Case {
    const char* what;
    RowSource source;
    double days_later;
    bool restored;
  } cases[] = {
      {"the list moved", {moved, false}, 0, true},
      {"another list", {dir.folder() + "kopio.vki", false}, 0, false},
      {"the list, within the bound", {moved, false}, 2.9, true},
      {"the list, after the bound", {moved, false}, 3.1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ManualClock later_clock;
    later_clock.local = clock.local + c.days_later;
    RunJournal later(dir.folder(), &later_clock);
    Grid opened = rows(2);
    EXPECT_EQ(later.restore(opened, c.source).changed, c.restored ? 1 : 0);
  }
  // A queue row naming the relisted closed listing is a new listing.
  Grid queue_row = rows(1);
  queue_row.set_cell(col::Kohde, 1, "41000001");
  EXPECT_EQ(journal.restore(queue_row, {dir.folder() + "suljetut.vkl", false}).changed, 0);
  Grid fetched = rows(1);
  fetched.set_cell(col::Kohde, 1, "41000001");
  fetched.set_cell(col::Title, 1, "Otsikko muuttui");
  EXPECT_EQ(journal.restore(fetched, {{}, true}).changed, 1);
  EXPECT_EQ(state(fetched, 1).id, "50000002");
}

// Twin rows that differ only in a cell the marketplace gets (the condition) keep their own
// listings; identical twins take the entry of their own place in the list; a row created
// again after its first listing turned out a draft takes the later number.
TEST_F(RunJournalTest, TwinRowsAndRecreatedRowsKeepTheirOwnNumbers) {
  Grid twins = rows(2);
  for (int c = 1; c < col::Count; ++c) twins.set_cell(c, 2, twins.cell(c, 1));
  twins.set_cell(col::Kunto, 1, "4");
  twins.set_cell(col::Kunto, 2, "2");
  journal.start_run(queue());
  ASSERT_TRUE(journal.created(twins, 2, "", "50000002"));
  Grid opened = twins;
  EXPECT_EQ(journal.restore(opened, queue()).changed, 1);
  EXPECT_EQ(state(opened, 1), (State{"", "", "x"}));
  EXPECT_EQ(state(opened, 2), (State{"Virhe!", "50000002", "x"}));

  Grid g = rows(1);
  g.set_row_count(3);
  for (int c = 1; c < col::Count; ++c) g.set_cell(c, 2, g.cell(c, 1));
  RunJournal other(dir.folder(), &clock);
  other.start_run({dir.folder() + "toinen.vki", false});
  const RowSource source{dir.folder() + "toinen.vki", false};
  ASSERT_TRUE(other.created(g, 1, "", "50000011"));
  ASSERT_TRUE(other.created(g, 2, "", "50000012"));
  ASSERT_TRUE(other.created(g, 1, "50000011", "50000013"));
  ASSERT_TRUE(other.confirmed("50000013"));
  Grid fresh = g;
  EXPECT_EQ(other.restore(fresh, source).changed, 2);
  EXPECT_EQ(state(fresh, 1), (State{"OK", "50000013", ""}));
  EXPECT_EQ(state(fresh, 2).id, "50000012");

  Grid saved = g;  // saved after the first attempt: "Virhe!" with the draft's number
  saved.set_cell(col::Tila, 1, "Virhe!");
  saved.set_cell(col::UusiId, 1, "50000011");
  EXPECT_EQ(other.restore(saved, source).changed, 2);
  EXPECT_EQ(state(saved, 1), (State{"OK", "50000013", ""}));
  EXPECT_EQ(state(saved, 2), (State{"Virhe!", "50000012", "x"}));
}

// Listings of an interrupted run that no row of its list is any more are named.
TEST_F(RunJournalTest, ListingsNoRowMatchesAreNamed) {
  Grid g = rows(2);
  journal.start_run(queue());
  ASSERT_TRUE(journal.created(g, 1, "", "50000001"));
  ASSERT_TRUE(journal.confirmed("50000001"));
  ASSERT_TRUE(journal.created(g, 2, "", "50000002"));
  Grid edited = rows(2);
  edited.set_cell(col::Lahtohinta, 1, "3");  // the price changed by hand after the kill
  const RestoreResult r = journal.restore(edited, queue());
  EXPECT_EQ(r.changed, 1);
  ASSERT_EQ(r.unmatched.size(), 1u);
  EXPECT_EQ(r.unmatched[0].new_id, "50000001");
  EXPECT_EQ(r.unmatched[0].title, "Rivi 1");
  EXPECT_TRUE(r.unmatched[0].confirmed);
  EXPECT_EQ(r.runs, std::vector<std::string>{journal.run()});
}

// Only the last record may be cut short: it is ignored, and dropped by the next append.
// A bad line anywhere else makes the journal damaged: rows get nothing from it, and the
// run refuses and moves the file aside.
TEST_F(RunJournalTest, CutShortEndIsDroppedDamageElsewhereRefuses) {
  Grid g = rows(2);
  journal.start_run(queue());
  ASSERT_TRUE(journal.created(g, 1, "", "50000001"));
  std::string text;
  ASSERT_TRUE(read_file(journal.file(), text));
  ASSERT_TRUE(write_file_atomic(journal.file(), text + text.substr(0, 30)));  // the power went
  ASSERT_EQ(journal.refusal(), "");
  ASSERT_TRUE(journal.created(g, 2, "", "50000002"));
  ASSERT_EQ(journal.entries().size(), 2u);
  Grid opened = rows(2);
  EXPECT_EQ(journal.restore(opened, queue()).changed, 2);

  ASSERT_TRUE(read_file(journal.file(), text));
  for (const auto& [what, damage] : std::vector<std::pair<const char*, std::string>>{
           {"a bit flip", text.substr(0, 5) + char(text[5] ^ 0x04) + text.substr(6)},
           {"a lost line end", text.substr(0, text.find('\n')) + text.substr(text.find('\n') + 1)},
           {"a line cut short", text.substr(0, 20) + "\n" + text}}) {
    SCOPED_TRACE(what);
    delete_file(journal.damaged_file());
    ASSERT_TRUE(write_file_atomic(journal.file(), damage));
    Grid again = rows(2);
    EXPECT_EQ(journal.restore(again, queue()).state, JournalState::Damaged);
    EXPECT_EQ(again.cell(col::Tila, 1), "");
    EXPECT_NE(journal.refusal().find("vioittunut"), std::string::npos);
    EXPECT_FALSE(file_exists(journal.file()));
    std::string kept;
    ASSERT_TRUE(read_file(journal.damaged_file(), kept));
    EXPECT_EQ(kept, damage);
    EXPECT_NE(journal.refusal(), "");  // still, while the damaged file is there
  }
}

// An entry leaves when its run's results are kept by the user (end_runs), or when it
// expires; the file is compacted then. A journal that cannot be written refuses.
TEST_F(RunJournalTest, EntriesLeaveWhenTheirRunEndsOrExpires) {
  Grid g = rows(3);
  journal.start_run(queue());
  const std::string first = journal.run();
  ASSERT_TRUE(journal.created(g, 1, "", "50000001"));
  ASSERT_TRUE(journal.confirmed("50000001"));
  clock.local += 0.001;
  RunJournal second(dir.folder(), &clock);
  second.start_run(queue());
  ASSERT_TRUE(second.created(g, 2, "", "50000002"));
  ASSERT_NE(first, second.run());
  journal.end_runs({first});
  std::vector<std::string> left;
  for (const JournalEntry& e : journal.entries()) left.push_back(e.new_id);
  EXPECT_EQ(left, (std::vector<std::string>{"50000002"}));

  clock.local += 3.5;
  EXPECT_TRUE(journal.entries().empty());
  journal.end_runs({});
  EXPECT_FALSE(file_exists(journal.file()));  // nothing live is left

  RunJournal nowhere(dir.folder() + "puuttuu/");
  EXPECT_NE(nowhere.refusal(), "");
  EXPECT_FALSE(nowhere.created(g, 1, "", "50000004"));
  EXPECT_FALSE(journal.created(g, 1, "", "ei numero"));
}

// The digest an earlier version recorded: title, category, description, sale method,
// picture names, prices and postal code.
std::string earlier_identity(const Grid& g, int r) {
  const std::string parts[] = {g.cell(col::Title, r),
                               g.cell(col::OsastonId, r),
                               "<p>Rivi" + std::to_string(r) + "</p>",
                               "1",
                               "a" + std::to_string(r) + ".jpg;;;;;",
                               "2.50",
                               "",
                               g.cell(col::Postinumero, r)};
  std::uint64_t hash = 1469598103934665603ull;
  for (const std::string& part : parts) {
    for (unsigned char c : part) hash = (hash ^ c) * 1099511628211ull;
    hash = (hash ^ 0x1f) * 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}
std::string earlier_record(const std::string& body) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : body) hash = (hash ^ c) * 16777619u;
  char check[9];
  std::snprintf(check, sizeof check, "%08x", hash);
  return body + "\t" + check + "\n";
}

// A journal the earlier version left mid-interruption still gives the rows back, and its
// entries then live as long as new ones from the upgrade on; its relisting file too.
TEST_F(RunJournalTest, EarlierVersionsJournalIsTakenOver) {
  Grid g = rows(2);
  ASSERT_TRUE(write_file_atomic(
      journal.file(),
      earlier_record("C\t" + list() + "\t\t" + earlier_identity(g, 1) + "\tRivi 1\t\t50000001") +
          earlier_record("K\t50000001") +
          earlier_record("C\t" + list() + "\t\t" + earlier_identity(g, 2) +
                         "\tRivi 2\t\t50000002")));
  ASSERT_TRUE(write_file_atomic(dir.folder() + "uudelleenilmoitus.kesken",
                                "41000001;50000009\r\nroskaa\r\n"));
  Grid opened = rows(2);
  EXPECT_EQ(journal.restore(opened, queue()).changed, 2);
  EXPECT_EQ(state(opened, 1), (State{"OK", "50000001", ""}));
  EXPECT_EQ(state(opened, 2), (State{"Virhe!", "50000002", "x"}));
  Grid closed = rows(1);
  closed.set_cell(col::Kohde, 1, "41000001");
  EXPECT_EQ(journal.restore(closed, {{}, true}).changed, 1);
  EXPECT_EQ(state(closed, 1).id, "50000009");
  EXPECT_FALSE(file_exists(dir.folder() + "uudelleenilmoitus.kesken"));
  std::string text;
  ASSERT_TRUE(read_file(journal.file(), text));
  EXPECT_EQ(text.find("C\t"), std::string::npos) << "rewritten in the new form";
  EXPECT_EQ(journal.refusal(), "");

  clock.local += 3.1;
  Grid later = rows(2);
  EXPECT_EQ(journal.restore(later, queue()).changed, 0);
}

// One run at a time on a data folder: a second process is refused at once with the
// program's message; the same process counts; a lock of a killed process is free.
TEST_F(RunJournalTest, OneRunAtATime) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    RunLock lock(dir.folder());
    const char c = lock.held() ? '1' : '0';
    (void)!::write(ready[1], &c, 1);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, '1');
  {
    RunLock second(dir.folder());
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.refusal(), another_run_message);
  }
  ::kill(holder, SIGKILL);
  int status = 0;
  ::waitpid(holder, &status, 0);
  RunLock mine(dir.folder());
  ASSERT_TRUE(mine.held());
  RunLock again(dir.folder() + "./");  // the same folder named another way
  EXPECT_TRUE(again.held());
  ::close(ready[0]);
  ::close(ready[1]);
}
}  // namespace
