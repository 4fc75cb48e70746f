#pragma once
// Field extraction from the marketplace's JSON answers. The program builds no JSON tree:
// it searches member names and cuts the text to a delimiter, and the callers rely on the
// exact cuts (including their oddities on unusual layouts).
#include <string>
#include <string_view>

// Control character that stands for an escaped double quote after JsonUnescape, so that a
// search for the closing quote does not stop inside a value. avaajson turns it back.
inline constexpr char json_escaped_quote = '\x1b';

// Decodes the escapes of a whole answer into UTF-16 code units.
std::u16string JsonUnescape(std::string_view text);
// UTF-16 back to Windows-1252; units 0x80-0x9F keep their byte (the desktop's best fit),
// other characters without a Windows-1252 form become "?".
std::string wide_to_cp1252(std::u16string_view text);
// JsonUnescape followed by wide_to_cp1252, as every caller uses it.
std::string json_unescape_cp1252(std::string_view text);

// The text between the first start key and the next end delimiter, both searched without
// regard to case (give them in lower case); empty when either is missing.
std::string jsonparse(std::string_view text, std::string_view start_key,
                      std::string_view end_delimiter);
// The value of the first member of that name, at any depth; empty for absent or null.
std::string avaajson(std::string_view text, std::string_view member);
// The text of an API error answer without JSON punctuation, or "Tyhjä".
std::string lue_api_virhe(std::string_view answer);
