/*
 * Adds, replaces or removes a bulk addition in a description. The addition sits between two
 * "&shy;" markers. marker_positions finds the markers with letter case ignored. tee_lisays_2
 * rewrites the text between them when there are exactly two, and otherwise appends a new marked
 * addition.
 */
#include "html/bulk_fields.h"

#include <vector>

namespace {
constexpr std::string_view kMarker = "&shy;";

std::vector<size_t> marker_positions(const std::string& text) {
  std::vector<size_t> found;
  for (size_t i = 0; i + kMarker.size() <= text.size(); ++i) {
    bool same = true;
    for (size_t k = 0; k < kMarker.size() && same; ++k) {
      char c = text[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == kMarker[k];
    }
    if (same) {
      found.push_back(i);
      // The scan jumps past a match, so two markers found never overlap.
      i += kMarker.size() - 1;
    }
  }
  return found;
}
}  // namespace

// With "a&shy;old&shy;b", the addition "new" gives "a&shy;new&shy;b", and an empty addition gives
// "ab", markers removed. With one or three markers, the addition is appended in a new pair.
std::string tee_lisays_2(const std::string& description, const std::string& addition) {
  const std::vector<size_t> markers = marker_positions(description);
  if (markers.size() == 2) {
    const size_t first = markers[0], last = markers[1];
    if (addition.empty())
      return description.substr(0, first) + description.substr(last + kMarker.size());
    return description.substr(0, first + kMarker.size()) + addition + description.substr(last);
  }
  if (addition.empty()) return description;
  return description + std::string(kMarker) + addition + std::string(kMarker);
}
