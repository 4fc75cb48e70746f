/*
 * Gives a save dialog's typed name the single extension of the chosen filter entry's first
 * pattern, or else the request's default extension with its leading asterisks and dots removed.
 */
#include "app/dialog_suffix.h"

#include <vector>

std::string with_dialog_suffix(const std::string& name, const FileDialogRequest& request,
                               int filter_index) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  // Names ending in a slash, or already holding a dot after the last slash, are returned
  // unchanged.
  if (base >= name.size() || name.find('.', base) != std::string::npos) return name;
  // The chosen entry's first pattern, when it names one extension ("*.xls").
  std::string ext;
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    const std::size_t bar = request.filter.find('|', at);
    parts.push_back(request.filter.substr(at, bar == std::string::npos ? bar : bar - at));
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  // Parts alternate description and pattern: entry 1 of "Text|*.txt|All|*.*" is part 1, "*.txt";
  // entry 2's "*.*" holds a wildcard, so the default applies.
  const std::size_t pattern = static_cast<std::size_t>(filter_index) * 2 - 1;
  if (filter_index >= 1 && pattern < parts.size()) {
    std::string first = parts[pattern].substr(0, parts[pattern].find(';'));
    if (first.rfind("*.", 0) == 0 && first.find_first_of("*?", 2) == std::string::npos)
      ext = first.substr(2);
  }
  if (ext.empty()) {
    ext = request.default_ext;
    // "*.ext" and ".ext" name the same extension.
    ext.erase(0, ext.find_first_not_of("*."));
  }
  return ext.empty() ? name : name + "." + ext;
}
