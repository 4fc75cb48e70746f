#pragma once
// The run journal: every listing a run creates, kept on disk from the moment the create
// step answers, so that no way of stopping the program (a kill, a crash, a lost session,
// the power) makes the next run publish a listing twice.
//
// The file "ilmoitusajo.loki" in the data folder is appended to, one record a line, each
// made durable (fsync) before the run sends anything more for the row:
//   N <run> <time> <list file> <list key> <row> <closed listing> <identity> <title>
//     <previous new id> <new id> <relisting>
//     the create step answered; the row is "Virhe!" with this new id until confirmed
//   K <new id>
//     the publish step or the probe confirmed the listing
//   E <run>
//     the run's results are kept where the user keeps them (a saved list, a list the user
//     let go): its entries leave
// Records of earlier versions ("C", without run and time) are read and rewritten as N
// records timed at the moment they were first read.
//
// An entry belongs to its list file (the same file by device and inode, or by its resolved
// path: a list moved keeps its inode, a list rewritten by an editor or by a write-back keeps
// its path) and lives `entry_lifetime` seconds: after that its listing is no longer taken
// for a row's. A relisting entry belongs to its closed listing number, on the closed
// listings' side only. Only the last record may be cut short (the power went during the
// write); a bad line anywhere else makes the journal damaged, and no run starts on it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "util/grid.h"

class Clock;

struct JournalEntry {
  std::string run;        // the run that created the listing
  std::int64_t time = 0;  // seconds, on the program clock
  std::string list_file;  // the list the row came from (resolved path), when known
  std::string list_key;   // the list file's device and inode
  int row = 0;            // the row's place in the list
  std::string kohde;      // the closed listing a relisting row stands for
  std::string identity;   // digest of everything that goes to the marketplace
  std::string title;
  std::string previous_id;  // the new id this one replaces (an earlier draft)
  std::string new_id;
  bool relisting = false;
  bool confirmed = false;
  bool legacy = false;  // an entry of an earlier version: identity is the older digest
};

// Where rows being given back came from.
struct RowSource {
  std::string list_file;         // the list file ("" none: a fetch, an unnamed queue)
  bool closed_listings = false;  // the closed listings' side: rows are found by number
};

enum class JournalState { Ok, Damaged, Unreadable };

struct RestoredRow {
  int row = 0;
  std::string title, new_id;
  bool confirmed = false;
};

struct RestoreResult {
  JournalState state = JournalState::Ok;
  int changed = 0;
  std::vector<RestoredRow> rows;        // rows that took back a listing, in row order
  std::vector<JournalEntry> unmatched;  // listings of this list that no row took
  std::vector<std::string> runs;        // the runs those entries belong to
};

class RunJournal {
 public:
  // How long an interrupted run's listing stays its row's: three days, so an interruption
  // is taken up again after a night or a weekend, while next week's copy of a list is new.
  static constexpr std::int64_t entry_lifetime = 72 * 3600;

  explicit RunJournal(std::string data_folder, Clock* clock = nullptr);
  std::string file() const { return file_; }
  // Where a damaged journal is kept; no run starts while it is there.
  std::string damaged_file() const { return file_ + ".vioittunut"; }

  // Starts a run over rows of `source`: the records that follow belong to it.
  void start_run(const RowSource& source);
  const std::string& run() const { return run_; }

  // The program's message when no run may start now (the journal cannot be read or
  // written, or is damaged: then it is moved aside), or the empty text.
  std::string refusal();
  // The create step of the row answered with new_id. False when the record is not on
  // disk: nothing more may be sent for the row.
  bool created(const Grid& grid, int row, const std::string& previous_id,
               const std::string& new_id);
  // The listing new_id is published.
  bool confirmed(const std::string& new_id);
  // The runs' results are kept where the user keeps them: their entries leave, and the
  // file is compacted (expired entries leave with them).
  void end_runs(const std::vector<std::string>& runs);

  // Gives rows what the journal holds for them from runs of the same source that did not
  // end: an unconfirmed listing "Virhe!" and its new id (the next run probes it), a
  // confirmed one "OK", its id and no mark. Rows from first_row to last_row (-1: to the
  // end); entries of the run `except` are left out. keep_known: rows that hold a number of
  // the journal stay as they are (a run does not undo the user's marks).
  RestoreResult restore(Grid& grid, const RowSource& source, int first_row = 1, int last_row = -1,
                        const std::string& except = {}, bool keep_known = false);

  // The live entries, oldest first: neither replaced, ended nor expired.
  std::vector<JournalEntry> entries();
  // The digest of everything of a row that goes to the marketplace.
  static std::string identity_of(const Grid& grid, int row);
  // The file's identity: device and inode ("" when it cannot be read).
  static std::string list_key_of(const std::string& file);

  // What is known of the file, read once and then only what was appended.
  struct Parsed {
    std::vector<JournalEntry> all;
    std::unordered_map<std::string, std::size_t> by_id;  // new id -> index in all
    std::vector<std::string> ended;
    bool damaged = false;
    bool legacy = false;
    std::size_t offset = 0;  // bytes read: the end of the last complete line
  };

 private:
  std::int64_t now() const;
  const Parsed& load();
  bool append(const std::string& line);
  void import_old_relist_file();
  bool rewrite(const std::vector<std::string>& ended_runs);
  std::string data_folder_;
  std::string file_;
  Clock* clock_;
  std::string run_;
  RowSource source_;
  std::string source_key_;
  Parsed parsed_;
  std::string cached_stat_;  // device, inode, size and time of what parsed_ holds
  bool unreadable_ = false;
  bool migrating_ = false;
};

// One run of listing creations at a time on a data folder: an advisory lock on a file of
// the folder, taken without waiting and released when the process ends in any way. Taken
// again in the same process it counts (the tool holds it around the window's run).
class RunLock {
 public:
  explicit RunLock(const std::string& data_folder);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  bool held() const { return held_; }
  // The program's message when it is not held.
  const std::string& refusal() const { return refusal_; }

 private:
  std::string key_;
  bool held_ = false;
  std::string refusal_;
};

extern const char* const another_run_message;
