#pragma once
// The run journal: every listing a run creates, kept on disk from the moment the create
// step answers, so that no way of stopping the program (a kill, a crash, a lost session,
// the power) makes the next run publish a listing twice.
//
// The file "ilmoitusajo.loki" in the data folder is appended to, one record a line, each
// made durable (fsync) before the run sends anything more for the row:
//   C <list file> <listing number> <identity> <title> <previous new id> <new id>
//     the create step answered; the row is "Virhe!" with this new id until confirmed
//   K <new id>
//     the publish step or the probe confirmed the listing
// A record without its line end (a write cut short) is ignored. Rows arriving in any way
// (list files, the recovery file, fetches) are given back what the journal knows of them.
// An entry leaves the journal only when a saved list shows its confirmed state.
#include <string>
#include <vector>

#include "util/grid.h"

struct JournalEntry {
  std::string list_file;  // the list the row came from, when known
  std::string kohde;      // the closed listing a relisting row stands for
  std::string identity;   // digest of the cells that say which listing a row is
  std::string title;
  std::string previous_id;  // the new id this one replaces (an earlier draft)
  std::string new_id;
  bool confirmed = false;
};

class RunJournal {
 public:
  explicit RunJournal(std::string data_folder);
  std::string file() const { return file_; }

  // Whether a record can be written now; a run checks this before it sends anything.
  bool writable() const;
  // The create step of the row answered with new_id. False when the record is not on
  // disk: nothing more may be sent for the row.
  bool created(const Grid& grid, int row, const std::string& list_file,
               const std::string& previous_id, const std::string& new_id);
  // The listing new_id is published.
  bool confirmed(const std::string& new_id);
  // A list holding `grid` was written: entries whose confirmed state its rows show leave
  // the journal.
  void settle(const Grid& grid);
  // Gives rows what the journal holds for them: an unconfirmed listing "Virhe!" and its
  // new id (the next run probes it), a confirmed one "OK", its id and no mark. Rows from
  // first_row to last_row (-1: to the end). Returns the number of rows changed.
  int restore(Grid& grid, const std::string& list_file, int first_row = 1, int last_row = -1) const;

  // The live entries, oldest first: neither replaced by a later one nor settled.
  std::vector<JournalEntry> entries() const;
  // The digest of a row's identity cells, as the journal compares rows.
  static std::string identity_of(const Grid& grid, int row);

 private:
  bool append(const std::string& line) const;
  void import_old_relist_file() const;
  std::string data_folder_;
  std::string file_;
};
