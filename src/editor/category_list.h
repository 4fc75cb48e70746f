#pragma once
// The marketplace's category tree, built into the program (data/embed/osastot.txt, UTF-8).
// One line per entry: "m" main category, "s" subcategory, "c" category, then the id,
// "=" and the name; "xxx" ends the list.
#include <string>
#include <vector>

// The lines of the built-in list, in Windows-1252.
std::vector<std::string> load_category_list();

// The name after "=" of a line ("c1074=Navigaattorit" -> "Navigaattorit").
std::string category_line_name(const std::string& line);
// The id between the type letter and "=" ("c1074=Navigaattorit" -> "1074").
std::string category_line_id(const std::string& line);

// The name of the first line of any type with the id; empty for an empty or unknown id.
std::string palautakategoriannimi(const std::vector<std::string>& lines, const std::string& id);
