// Fuzz target: the reader of the website's feedback request list. Every row it gives has
// an all-digit deal id.
#include "sales/feedback_page.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  for (const FeedbackRequestRow& row : read_feedback_requests(page)) {
    if (row.purchase_id.empty()) std::abort();
    for (char c : row.purchase_id)
      if (c < '0' || c > '9') std::abort();
  }
  return 0;
}
