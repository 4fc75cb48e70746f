// Fuzz target: the run journal's reader. Whatever the file holds, rows are given back only
// states the journal knows, a damaged file gives nothing, and the check before a run
// answers without failing.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "listing/listing_row.h"
#include "listing/run_journal.h"
#include "util/files.h"

namespace {
std::string folder() {
  static const std::string made = [] {
    char name[] = "/tmp/vorkalo_journal_fuzzXXXXXX";
    if (!::mkdtemp(name)) std::abort();
    return std::string(name) + "/";
  }();
  return made;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dir = folder();
  RunJournal journal(dir);
  delete_file(journal.damaged_file());
  if (!write_file_atomic(journal.file(), std::string(reinterpret_cast<const char*>(data), size)))
    std::abort();
  Grid g(col::Count, 4);
  setup_listing_grid(g);
  for (int r = 1; r < 4; ++r) {
    g.set_cell(col::Title, r, "Rivi " + std::to_string(r));
    g.set_cell(col::Kohde, r, r == 3 ? "41000001" : "");
    g.set_cell(col::UusiId, r, r == 2 ? "50000001" : "");
  }
  for (bool closed : {false, true}) {
    Grid rows = g;
    const RestoreResult result = journal.restore(rows, {dir + "lista.vki", closed});
    if (result.state != JournalState::Ok && result.changed != 0) std::abort();
    for (int r = 1; r < rows.row_count(); ++r) {
      const std::string& state = rows.cell(col::Tila, r);
      if (!state.empty() && state != "OK" && state != "Virhe!") std::abort();
    }
  }
  journal.entries();
  journal.refusal();
  return 0;
}
