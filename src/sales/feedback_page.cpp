#include "sales/feedback_page.h"

#include <algorithm>

#include "util/helpers.h"
#include "util/text.h"

namespace {
const std::string marker_a = "name=\"ids\"";
const std::string marker_b = "name=\"request-select-button\"";
const std::string value_marker = "value=\"";

// Case-insensitive search from a position; the page is lower-cased once by the caller.
struct Page {
  std::string text, lower;
  explicit Page(std::string_view t) : text(t), lower(lower_cp1252(t)) {}
  std::size_t find_ci(const std::string& what, std::size_t from = 0) const {
    return lower.find(what, from);
  }
};

// The text after the first `what` at or after `from` (case-insensitive); npos when absent.
std::size_t after_ci(const Page& p, const std::string& what, std::size_t from) {
  const std::size_t at = p.find_ci(what, from);
  return at == std::string::npos ? std::string::npos : at + what.size();
}

std::string up_to(std::string_view text, std::size_t from, char stop) {
  if (from >= text.size()) return {};
  const std::size_t end = text.find(stop, from);
  return std::string(text.substr(from, end == std::string_view::npos ? end : end - from));
}

std::string up_to(std::string_view text, std::size_t from, std::string_view stop) {
  if (from >= text.size()) return {};
  const std::size_t end = text.find(stop, from);
  return std::string(text.substr(from, end == std::string_view::npos ? end : end - from));
}

std::string entities_decoded(std::string s) {
  for (auto [from, to] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&quot;", "\""},
                          std::pair{"&#39;", "'"}, std::pair{"&amp;", "&"}}) {
    std::size_t p = 0;
    const std::string f(from), t(to);
    while ((p = s.find(f, p)) != std::string::npos) {
      s.replace(p, f.size(), t);
      p += t.size();
    }
  }
  return s;
}

// Role, user and name from the row's own part of the page [from, end).
void read_party(const Page& p, std::size_t from, std::size_t end, FeedbackRequestRow& row) {
  const std::string region = p.text.substr(from, end == std::string::npos ? end : end - from);
  const Page r(region);
  if (std::size_t a = after_ci(r, "<small>", 0); a != std::string::npos)
    row.role = entities_decoded(up_to(region, a, '<'));
  if (std::size_t a = after_ci(r, "<strong>", 0); a != std::string::npos)
    row.user = entities_decoded(up_to(region, a, '<'));
  if (std::size_t a = region.find('('); a != std::string::npos)
    row.name = entities_decoded(up_to(region, a + 1, ')'));
}

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The position of the character before the first "</" at or after `from`.
std::size_t before_close_tag(const std::string& text, std::size_t from) {
  const std::size_t at = text.find("</", from);
  if (at == std::string::npos) return from;
  return at > from ? at - 1 : at;
}

// The deal id of a row: the value attribute of the marker's own tag, wherever the tag writes
// it. A tag without one gives nothing, never the next row's id.
std::size_t own_value(const Page& p, std::size_t marker_at) {
  const std::size_t open = p.text.rfind('<', marker_at);
  const std::size_t close = p.text.find('>', marker_at);
  if (open == std::string::npos || close == std::string::npos) return std::string::npos;
  for (std::size_t v = p.lower.find(value_marker, open); v != std::string::npos && v < close;
       v = p.lower.find(value_marker, v + 1))
    if (p.text[v - 1] == ' ') return v + value_marker.size();  // not "data-value="
  return std::string::npos;
}

void layout_a(const Page& p, std::vector<FeedbackRequestRow>& rows) {
  std::size_t at = 0;
  while ((at = p.find_ci(marker_a, at)) != std::string::npos) {
    FeedbackRequestRow row;
    std::size_t pos = at + marker_a.size();
    const std::size_t next_row = p.find_ci(marker_a, pos);
    if (std::size_t v = own_value(p, at); v != std::string::npos) {
      row.purchase_id = up_to(p.text, v, '"');
      pos = std::max(pos, v);
    }
    if (std::size_t k = p.find_ci("/kohteet/", pos); k != std::string::npos && k < next_row) {
      row.item = palautaitemid(std::string_view(p.text).substr(k, 200));
      pos = k;
      if (std::size_t gt = p.text.find('>', pos); gt != std::string::npos) {
        row.title = entities_decoded(up_to(p.text, gt + 1, "</"));
        pos = before_close_tag(p.text, gt + 1);
      }
    }
    read_party(p, pos, next_row, row);
    if (all_digits(row.purchase_id)) rows.push_back(std::move(row));
    at += marker_a.size();
  }
}

void layout_b(const Page& p, std::vector<FeedbackRequestRow>& rows) {
  std::size_t at = 0, row_start = 0;
  while ((at = p.find_ci(marker_b, at)) != std::string::npos) {
    FeedbackRequestRow row;
    // The listing link of the row is the last one before its button.
    const std::size_t link = p.lower.rfind("/kohteet/", at);
    if (link != std::string::npos && link >= row_start) {
      row.item = palautaitemid(std::string_view(p.text).substr(link, at - link));
      if (std::size_t gt = p.text.find('>', link); gt != std::string::npos && gt < at)
        row.title = entities_decoded(up_to(std::string_view(p.text).substr(0, at), gt + 1, "</"));
    }
    std::size_t pos = at + marker_b.size();
    if (std::size_t v = own_value(p, at); v != std::string::npos) {
      row.purchase_id = up_to(p.text, v, '"');
      pos = std::max(pos, v);
    }
    pos = before_close_tag(p.text, pos);
    // The row ends where the next row's listing link begins.
    std::size_t end = p.find_ci(marker_b, pos);
    if (end != std::string::npos) {
      const std::size_t next_link = p.lower.rfind("/kohteet/", end);
      if (next_link != std::string::npos && next_link > pos) end = next_link;
    }
    read_party(p, pos, end, row);
    if (all_digits(row.purchase_id)) rows.push_back(std::move(row));
    at += marker_b.size();
    row_start = at;
  }
}
}  // namespace

std::vector<FeedbackRequestRow> read_feedback_requests(std::string_view page) {
  const Page p(page);
  std::vector<FeedbackRequestRow> rows;
  layout_a(p, rows);
  if (rows.empty()) layout_b(p, rows);
  return rows;
}
