// Fuzz target: the listing template reader. Whatever it reads must write out as 32 lines
// that read back to the same template.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/templates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ListingTemplate t = read_template(text);
  template_sellstyle_index(t.sellstyle);
  template_condition_index(t.classification, 6);
  const std::string written = write_template(t);
  const std::string again = write_template(read_template(written));
  // Line breaks inside a value are the one thing that does not survive: a bare LF or CR in
  // a single-line value ends its line. Values read from lines hold none, so the second
  // writing must equal the first.
  if (again != written) std::abort();
  template_display_name(text);
  template_save_name(text);
  is_template_file_name(text);
  return 0;
}
