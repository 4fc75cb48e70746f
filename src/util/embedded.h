#pragma once
// Data files compiled into the program (data/embed/*), looked up by file name.
#include <string_view>

// The bytes of the embedded file, or an empty view when there is none of that name.
std::string_view embedded_file(std::string_view name);
