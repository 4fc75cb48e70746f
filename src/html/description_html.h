#pragma once
// HTML pieces of the description window: escaping, file addresses, the text handed to the
// editor page and read back from it, and the listing preview page. Texts are Windows-1252.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/helpers.h"

// "file://" address of an absolute path, its bytes (UTF-8 on disk) percent-encoded.
std::string file_url(std::string_view path);
// A JavaScript string literal of the text: quotes, backslashes and line ends escaped and
// every character past ASCII as \uXXXX, so the script is plain ASCII.
std::string js_string(std::string_view text);
// The description as the editor page takes it: a text without HTML breaks gets "<br>" for
// its line ends; line feeds go, remaining carriage returns become blanks.
std::string editor_text(std::string_view description);
// UTF-8 from the editor page as Windows-1252: characters that have no Windows-1252 form
// become "&#N;" so nothing is lost, and a soft hyphen becomes "&shy;" as the program
// writes it.
std::string from_editor(std::string_view utf8);

// The length of the address the browser makes of a page shown inline: "data:", the type
// and the page's UTF-8 bytes percent-encoded (all but letters, digits and "-._~" take
// three characters). The browser shows nothing for an address over 2 MiB.
std::size_t inline_page_address_size(std::string_view utf8);

// The fixed preview page with its placeholders, lines joined by CR LF.
std::string preview_template();
// Replaces the first occurrence of each placeholder in one pass over the template, so a
// value that holds another placeholder's name stays as it is. Missing placeholders are
// skipped.
std::string fill_placeholders(std::string_view page,
                              const std::vector<std::pair<std::string, std::string>>& values);
