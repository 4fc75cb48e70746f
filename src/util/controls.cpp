#include "util/controls.h"

std::string Memo::text() const {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\r\n";
    out += lines[i];
  }
  return out;
}

void Memo::set_text(const std::string& t) {
  lines.clear();
  std::string cur;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
}

std::string ComboBox::selected() const {
  if (item_index < 0 || item_index >= static_cast<int>(items.size())) return {};
  return items[static_cast<std::size_t>(item_index)];
}
