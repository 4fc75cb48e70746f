// Picture host answers: aijaa pages, imgur JSON and name lists. Whatever a host answers,
// the pieces built from it hold only checked addresses.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pictures/picture_hosts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  const std::string origin = "http://127.0.0.1:8080";
  for (const std::string& piece : read_aijaa_answer(answer, origin, "aijaa.com", true))
    if (piece.find('\'') != std::string::npos || piece.find("<script") != std::string::npos)
      std::abort();
  const std::string hash = read_imgur_hash(answer);
  for (char c : hash)
    if (!std::isalnum(static_cast<unsigned char>(c))) std::abort();
  for (const std::string& name : read_jpg_names(answer))
    if (!valid_picture_name(name)) std::abort();
  return 0;
}
