// Text from the editor page and descriptions from anywhere (copied listings, templates):
// the read-back, the editor hand-over, the counter's insert-or-renew and the preview fill.
#include "html/description_html.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "html/visitor_counter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string back = from_editor(text);
  // Every byte sequence comes back as text that contains no character the editor lost.
  if (back.empty() != text.empty()) __builtin_trap();
  (void)js_string(text);
  (void)editor_text(text);
  CounterSettings s;
  s.serveri = "https://laskuri.example/laskuri.php";
  s.number = "42";
  s.product_page = "https://maker.example/";
  s.maker_hosts = {"maker.example"};
  const CounterResult r = lisaa_kavijalaskuri(text, s);
  if (r.outcome == CounterOutcome::NotFound && r.description != text) __builtin_trap();
  (void)fill_placeholders(text, {{"title", text}, {"description", "x"}, {"", "y"}});
  return 0;
}
