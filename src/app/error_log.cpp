/*
 * Joins the lines, each ending in CR LF; empty when there are none.
 */
#include "app/error_log.h"

std::string ErrorLog::text() const {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}
