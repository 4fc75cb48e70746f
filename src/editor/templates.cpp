/*
 * Writes and reads listing templates as "Key:value" lines, converts multi-line texts to and from
 * "<RV>" markers, maps stored values to list indexes, and names, lists and finds template files.
 * write_template emits a fixed order of keys. read_template matches every line against a table of
 * text keys and a list of check-box prefixes, then decodes the multi-line fields. The file-name
 * helpers all go through ends_with_extension, so ".ilm" is matched without regard to letter case
 * throughout.
 */
#include "editor/templates.h"

#include <algorithm>
#include <filesystem>

#include "util/helpers.h"
#include "util/text.h"

namespace {
bool begins(std::string_view line, std::string_view key) {
  return line.substr(0, key.size()) == key;
}
const char* flag(bool on) { return on ? "1" : "0"; }

bool ends_with_extension(std::string_view name) {
  const std::string_view ext = template_extension;
  // Only the tail is lowered before the comparison, so "x.ILM" matches. template_extension is
  // already lower case.
  return name.size() >= ext.size() && lower_cp1252(name.substr(name.size() - ext.size())) == ext;
}
}  // namespace

std::string encode_template_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Each CR becomes "<RV>" and each LF is dropped. CR LF and a lone CR give one marker each,
    // while a lone LF leaves no marker.
    if (c == '\r')
      out += "<RV>";
    else if (c != '\n')
      out += c;
  }
  return out;
}

std::string decode_template_text(std::string_view text) {
  std::string out;
  size_t at = 0;
  // Each marker becomes CR LF: "a<RV>b" gives "a\r\nb". Text after the last marker is appended
  // below.
  for (size_t rv; (rv = text.find("<RV>", at)) != std::string_view::npos; at = rv + 4)
    out.append(text.substr(at, rv - at)).append("\r\n");
  out.append(text.substr(at));
  return out;
}

std::string write_template(const ListingTemplate& t) {
  std::string out;
  // A value is one line: a line break in it (a title read from the marketplace may hold one)
  // would start a line of its own and be read as another key.
  auto line = [&](const char* key, std::string_view value) {
    out.append(key);
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] != '\r' && value[i] != '\n') {
        out += value[i];
      } else {
        out += ' ';
        // A CR LF pair becomes a single space, not two.
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
      }
    }
    out.append("\r\n");
  };
  line("Quantity:", t.quantity);
  line("Sellstyle:", t.sellstyle);
  line("Title:", t.title);
  line("Category:", t.category);
  line("Opendays:", t.opendays);
  // The multi-line texts are encoded first, so none of their breaks reach the line lambda and
  // their line structure survives as markers.
  line("Description:", encode_template_text(t.description));
  line("Zipcode:", t.zipcode);
  line("Minfbvalue:", t.minfbvalue);
  line("Startprice:", t.startprice);
  line("Price:", t.price);
  line("Increase:", t.increase);
  line("Deliveryprice:", t.deliveryprice);
  // These two keys start in lower case. read_template matches keys by exact case, so the spelling
  // must agree on both sides.
  line("deliveryTerms:", encode_template_text(t.deliveryterms));
  line("paymentTerms:", encode_template_text(t.paymentterms));
  line("Classification:", t.classification);
  // Each box is written as "1" or "0" under its 1-based key, from Buystyle1 up to Buystyle6.
  for (int i = 0; i < 6; ++i)
    line(("Buystyle" + std::to_string(i + 1) + ":").c_str(), flag(t.buystyle[i]));
  for (int i = 0; i < 5; ++i)
    line(("Deliverystyle" + std::to_string(i + 1) + ":").c_str(), flag(t.deliverystyle[i]));
  line("Useauth:", flag(t.useauth));
  line("Hintaehdotus:", flag(t.hintaehdotus));
  line("Ulkomaat:", flag(t.ulkomaat));
  line("Image:", t.image);
  line("Alv:", t.alv);
  line("Marginaltax:", flag(t.marginaltax));
  return out;
}

ListingTemplate read_template(std::string_view text) {
  ListingTemplate t;
  struct Key {
    const char* key;
    std::string* value;
  };
  // Both "deliveryTerms:" and "Deliveryother:" fill the delivery terms. Keys are tried on every
  // line, so the later line in the file wins.
  const Key keys[] = {
      {"Quantity:", &t.quantity},
      {"Sellstyle:", &t.sellstyle},
      {"Title:", &t.title},
      {"Category:", &t.category},
      {"Opendays:", &t.opendays},
      {"Description:", &t.description},
      {"Zipcode:", &t.zipcode},
      {"Minfbvalue:", &t.minfbvalue},
      {"Startprice:", &t.startprice},
      {"Price:", &t.price},
      {"Increase:", &t.increase},
      {"Deliveryprice:", &t.deliveryprice},
      {"deliveryTerms:", &t.deliveryterms},
      {"Deliveryother:", &t.deliveryterms},
      {"paymentTerms:", &t.paymentterms},
      {"Classification:", &t.classification},
      {"Image:", &t.image},
      {"Alv:", &t.alv},
  };
  struct Box {
    std::string prefix;
    bool* checked;
  };
  std::vector<Box> boxes;
  // A box is set only by the value "1" right after its key; any other value leaves it false.
  for (int i = 0; i < 6; ++i)
    boxes.push_back({"Buystyle" + std::to_string(i + 1) + ":1", &t.buystyle[i]});
  for (int i = 0; i < 5; ++i)
    boxes.push_back({"Deliverystyle" + std::to_string(i + 1) + ":1", &t.deliverystyle[i]});
  boxes.push_back({"Useauth:1", &t.useauth});
  boxes.push_back({"Ulkomaat:1", &t.ulkomaat});
  boxes.push_back({"Marginaltax:1", &t.marginaltax});

  // "Location:" is a key of older templates that nothing uses.
  for (const std::string& line : split_lines(text)) {
    for (const Key& k : keys)
      if (begins(line, k.key)) *k.value = line.substr(std::string_view(k.key).size());
    for (const Box& b : boxes)
      if (begins(line, b.prefix)) *b.checked = true;
    // Price offers work the other way round: they start on and are turned off only by a
    // "Hintaehdotus:0" line.
    if (begins(line, "Hintaehdotus:0")) t.hintaehdotus = false;
  }
  // Only these three fields were encoded on writing, so only they are decoded back to CR LF.
  for (std::string* s : {&t.description, &t.deliveryterms, &t.paymentterms})
    *s = decode_template_text(*s);
  // The vat is cut at its first "/": "24/abc" reads as "24".
  if (const size_t slash = t.alv.find('/'); slash != std::string::npos) t.alv.resize(slash);
  return t;
}

int template_sellstyle_index(std::string_view value) {
  // Stored values are 1-based, so "2" and "3" give indexes 1 and 2. "1", an empty text or anything
  // else gives 0.
  if (value == "2") return 1;
  if (value == "3") return 2;
  return 0;
}

int template_condition_index(std::string_view value, int item_count) {
  // With six items, "3" gives 3, while "6" or "x" gives -1.
  const int n = kokonaisluvuksi(value);
  // kokonaisluvuksi gives -1 for every text that is not a number.
  return n >= 0 && n < item_count ? n : -1;
}

bool is_template_file_name(std::string_view name) {
  // The name must be longer than the extension, so a file named just ".ilm" is not listed.
  return name.size() > std::string_view(template_extension).size() && ends_with_extension(name);
}

std::string template_display_name(std::string_view file_name) {
  // The extension at the end, not the first ".ilm": "kevat.ilmoitus.ilm" is listed as
  // "kevat.ilmoitus".
  if (!ends_with_extension(file_name)) return std::string(file_name);
  // Only the final four characters are removed, and the rest keeps its case.
  return std::string(
      file_name.substr(0, file_name.size() - std::string_view(template_extension).size()));
}

std::string template_save_name(std::string_view chosen) {
  std::string name(chosen);
  // "kevat" becomes "kevat.ilm", and "kevat.ILM" is kept as it is.
  if (!ends_with_extension(name)) name += template_extension;
  return name;
}

std::string template_proposed_name(std::string_view category_name) {
  std::string name = std::string(category_name) + template_extension;
  // With "/" and ":" made "_", a category name such as "A/B" proposes "A_B.ilm", a single file
  // name.
  std::replace(name.begin(), name.end(), '/', '_');
  std::replace(name.begin(), name.end(), ':', '_');
  return name;
}

std::vector<std::string> list_template_files(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  // Errors end the listing quietly, so an unreadable or missing folder gives an empty list.
  std::error_code ec;
  // Names keep every character, so a template named outside Windows-1252 opens as well.
  for (fs::directory_iterator it(fs::path(path_to_os(folder)), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code type_ec;
    // Directories, and entries whose type cannot be read, are skipped.
    if (!it->is_regular_file(type_ec)) continue;
    const std::string name = path_from_os(it->path().filename().string());
    if (is_template_file_name(name)) names.push_back(name);
  }
  // Names that are equal apart from case are ordered by their bytes, so the result is a total
  // order.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = lower_cp1252(a), lb = lower_cp1252(b);
    return la != lb ? la < lb : a < b;
  });
  return names;
}

std::string find_template_file(const std::string& folder, std::string_view name) {
  // An exact match returns at once. Otherwise the first case-insensitive match in the sorted list
  // is kept, so "Kevat" finds "kevat.ilm" when there is no "Kevat.ilm".
  const std::string wanted = lower_cp1252(name);
  std::string found;
  for (const std::string& file : list_template_files(folder)) {
    const std::string listed = template_display_name(file);
    if (listed == name) return file;
    if (found.empty() && lower_cp1252(listed) == wanted) found = file;
  }
  return found;
}
