// vorkalo-list: batch work on queue list files with the program's own readers and writers.
//   vorkalo-list convert IN OUT [--postal-code NNNNN] [--keep-going]   .vki, .vkl, .csv
//   vorkalo-list html IN OUT [--keep-going]                            the HTML table page
// Pictures named in the list are resolved against the data folder VORKALO_DATA_DIR (else
// the folder above the list's own folder, where "kohdelistat" normally sits). A picture
// that cannot be found is named on standard error and nothing is written (exit 1), unless
// --keep-going writes the list without it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/deployment.h"
#include "listing/list_files.h"
#include "listing/listing_row.h"
#include "util/files.h"
#include "util/text.h"

namespace {
const char* const usage =
    "K\xe4ytt\xf6:\n"
    "  vorkalo-list convert SIS\xc4\xc4N ULOS [--postal-code NNNNN] [--keep-going]\n"
    "  vorkalo-list html SIS\xc4\xc4N ULOS [--keep-going]\n";

int fail(const std::string& message_cp1252, int code = 1) {
  std::fputs((path_to_os(message_cp1252) + "\n").c_str(), stderr);
  return code;
}

std::string lower_ext(const std::string& name) {
  const auto dot = name.rfind('.');
  const auto slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return lower_cp1252(name.substr(dot));
}

std::string data_folder_for(const std::string& list_file) {
  std::string d = Deployment::from_environment().data_dir;
  if (!d.empty()) return d.back() == '/' ? d : d + "/";
  std::string folder = folder_of(list_file);
  if (folder.empty()) folder = "./";
  return folder + "../";
}

// Reads a list as "Avaa lista" does: the reader by extension, then the opening steps.
// Pictures the steps dropped are named on standard error; false then unless keep_going.
bool open_list(const std::string& in, const std::string& postal_code, bool keep_going, Grid& grid) {
  if (!file_exists(in)) {
    fail("Tiedostoa ei l\xf6ytynyt!");
    return false;
  }
  setup_listing_grid(grid);
  bool book_import = false;
  std::string error;
  if (!load_list_file(grid, in, book_import, error)) {
    fail(error);
    return false;
  }
  std::vector<PictureSlots> before;
  for (int r = 1; r < grid.row_count(); ++r)
    before.push_back(split_slots(grid.cell(col::Image, r)));
  prepare_opened_rows(
      grid, data_folder_for(in), book_import, [&postal_code] { return postal_code; }, in);
  bool all_found = true;
  for (int r = 1; r < grid.row_count(); ++r) {
    const PictureSlots after = split_slots(grid.cell(col::Image, r));
    for (std::size_t i = 0; i < after.size(); ++i) {
      const std::string& name = before[static_cast<std::size_t>(r - 1)][i];
      if (name.empty() || !after[i].empty()) continue;
      all_found = false;
      fail("Kuvaa ei l\xf6ytynyt: " + name + " (rivi " + std::to_string(r) + ")");
    }
  }
  return all_found || keep_going;
}

bool write(const std::string& out, const std::string& bytes) {
  if (write_file_atomic(out, bytes)) return true;
  fail("Tiedostoa " + out + " ei voi luoda.");
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  // Arguments arrive in the locale's encoding (UTF-8); the core works in Windows-1252.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(path_from_os(argv[i]));
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(cp1252_to_utf8(usage).c_str(), stdout);
    return 0;
  }
  std::string postal_code;
  bool keep_going = false;
  if (auto k = std::find(args.begin(), args.end(), "--keep-going"); k != args.end()) {
    keep_going = true;
    args.erase(k);
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--postal-code") continue;
    if (i + 1 >= args.size()) return fail(usage, 2);
    postal_code = args[i + 1];
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    break;
  }
  if (args.size() != 3) return fail(usage, 2);
  const std::string& command = args[0];
  const std::string& in = args[1];
  const std::string& out = args[2];

  if (command == "convert") {
    const std::string ext = lower_ext(out);
    if (ext != ".vki" && ext != ".vkl" && ext != ".csv") return fail(usage, 2);
    Grid grid(col::Count, 2);
    if (!open_list(in, postal_code, keep_going, grid)) return 1;
    return write(out, ext == ".csv" ? csv_text(grid) : cell_list_text(grid)) ? 0 : 1;
  }
  if (command == "html") {
    if (!postal_code.empty()) return fail(usage, 2);
    Grid grid(col::Count, 2);
    if (!open_list(in, postal_code, keep_going, grid)) return 1;
    return write(out, CreateHTML(grid)) ? 0 : 1;
  }
  return fail(usage, 2);
}
