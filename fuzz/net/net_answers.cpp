// Marketplace answers: decoding and field extraction never crash, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/http.h"
#include "net/json.h"
#include "net/signin.h"
#include "util/datetime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::string text = decode_marketplace_answer(raw);
  repair_c2_pairs(raw);
  decode_response_text(raw, "text/html; charset=iso-8859-1");
  const std::string plain = json_unescape_cp1252(text);
  for (const char* member :
       {"title", "category", "buyNowPrice", "minimumIncrease", "images", "quantity", "id"}) {
    // Each member name is looked up both in the unescaped text and in the raw bytes, so the
    // extractor meets escaped and unescaped input alike.
    avaajson(plain, member);
    avaajson(raw, member);
  }
  jsonparse(plain, "\"updated\":\"", "\"");
  jsonparse(raw, "/users/", "\"");
  lue_api_virhe(plain);
  read_account_words(plain);
  CalendarFields f;
  // The date reader gets whatever jsonparse cut from the answer, so its input is fuzzed too rather
  // than a well-formed time; every result is discarded.
  read_updated_time(jsonparse(plain, "\"updated\":\"", "\""), f);
  return 0;
}
