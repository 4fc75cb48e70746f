/*
 * Gives the control structs their computed members: the memo's text joined from its lines and
 * split back into them, the combo box's selection with an out-of-range index read as none, and the
 * command lock's saving and restoring of enabled states.
 */
#include "util/controls.h"

#include "util/text.h"

std::string Memo::text() const {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\r\n";
    out += lines[i];
  }
  return out;
}

void Memo::set_text(const std::string& t) { lines = split_lines(t); }

std::string ComboBox::selected() const {
  if (item_index < 0 || item_index >= static_cast<int>(items.size())) return {};
  return items[static_cast<std::size_t>(item_index)];
}

void CommandLock::lock(std::initializer_list<Control*> commands) {
  for (Control* c : commands) {
    // Saving the state before greying lets release leave a command that was already disabled still
    // disabled.
    held_.emplace_back(c, c->enabled);
    c->enabled = false;
  }
}

void CommandLock::release() {
  // Last locked first, so a command locked twice ends with its state from before both.
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) it->first->enabled = it->second;
  held_.clear();
}
