#pragma once
// Windows-1252 <-> UTF-8 conversion. Inside the core every text is Windows-1252 bytes;
// these are used only at the edges (wire, Qt, file names on disk).
#include <string>
#include <string_view>
#include <vector>

// Windows-1252 bytes to UTF-8. Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D (unassigned) map to
// the C1 control of the same value, so a round trip keeps every byte.
std::string cp1252_to_utf8(std::string_view text);
// UTF-8 to Windows-1252. A character with no Windows-1252 form becomes "?"; invalid
// sequences are taken byte by byte as Latin-1.
std::string utf8_to_cp1252(std::string_view text);
// File-system paths in core texts. A path from the system (UTF-8 bytes, or any bytes) keeps
// its Windows-1252 letters as they are; any other character becomes 0x81 and six hex
// digits of its code point, and a byte that is not UTF-8 becomes 0x8D and two hex digits.
// path_to_os gives back the exact bytes, so such a path reaches the file system unchanged.
std::string path_from_os(std::string_view bytes);
std::string path_to_os(std::string_view path);
// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);
// The lines of a text ended by CR LF, LF or CR; a last line without an end is kept.
std::vector<std::string> split_lines(std::string_view text);
// ASCII and Windows-1252 letter case (Ä/ä, Ö/ö, Å/å and the other Latin-1 letters).
std::string lower_cp1252(std::string_view text);
std::string upper_cp1252(std::string_view text);
// Removes every occurrence of `part` (lower case; the text is compared in lower case).
std::string remove_ignore_case(const std::string& text, const std::string& part);
