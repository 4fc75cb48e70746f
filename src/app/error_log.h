#pragma once
// The error log of the current run: lines in memory, saved to "errorlog.txt" when a
// summary or failure is shown. Never read back.
#include <string>
#include <vector>

struct ErrorLog {
  std::vector<std::string> lines;
  bool empty() const { return lines.empty(); }
  // The lines joined with CR LF, as the file holds them.
  std::string text() const;
};
