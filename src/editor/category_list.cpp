/*
 * Loads the built-in category list as non-empty Windows-1252 lines and reads the id and the name
 * out of single lines. palautakategoriannimi searches the loaded lines for an id and returns the
 * name of the first line that has it.
 */
#include "editor/category_list.h"

#include "util/embedded.h"
#include "util/text.h"

std::vector<std::string> load_category_list() {
  const std::string text = utf8_to_cp1252(embedded_file("osastot.txt"));
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      // CR LF gives two breaks in a row; the emptiness check keeps the empty piece between them,
      // and any blank line, out of the list.
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // The last line is kept even when the text does not end with a break.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string category_line_name(const std::string& line) {
  const auto eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string category_line_id(const std::string& line) {
  const auto eq = line.find('=');
  // A line that starts with "=" has no type letter before its id and gives an empty id.
  return eq == std::string::npos || eq < 1 ? std::string() : line.substr(1, eq - 1);
}

std::string palautakategoriannimi(const std::vector<std::string>& lines, const std::string& id) {
  if (id.empty()) return {};
  // The key ends in "=", so id "10" cannot match "c1074=…". The comparison starts at index 1,
  // after the type letter, so a line of any type matches. The size test makes sure the line
  // reaches past the end of the key.
  const std::string key = id + "=";
  for (const std::string& line : lines)
    if (line.size() > key.size() && line.compare(1, key.size(), key) == 0)
      return line.substr(1 + key.size());
  return {};
}
