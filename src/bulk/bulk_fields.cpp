#include "bulk/bulk_fields.h"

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
      i += kMarker.size() - 1;
    }
  }
  return found;
}

// A letter or digit of Windows-1252: what follows a soft hyphen inside a word.
bool word_char(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
  return c == 0x83 || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E ||
         c == 0x9F || c == 0xAA || c == 0xB5 || c == 0xBA;
}
}  // namespace

std::string tee_lisays_2(const std::string& description, const std::string& addition) {
  const std::vector<size_t> markers = marker_positions(description);
  // The addition is the last pair of markers, as written here: the closing one ends a word
  // or the text. Soft hyphens of the text itself sit inside words and are left alone.
  if (markers.size() >= 2) {
    const size_t first = markers[markers.size() - 2], last = markers.back();
    const size_t after = last + kMarker.size();
    if (after >= description.size() || !word_char(static_cast<unsigned char>(description[after]))) {
      if (addition.empty()) return description.substr(0, first) + description.substr(after);
      return description.substr(0, first + kMarker.size()) + addition + description.substr(last);
    }
  }
  if (addition.empty()) return description;
  return description + std::string(kMarker) + addition + std::string(kMarker);
}
