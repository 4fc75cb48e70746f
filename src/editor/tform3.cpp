/*
 * Lets the user pick a category from the editor's category list, whose lines begin with 'm' for a
 * main category, 's' for a subcategory and 'c' for a category with a name and an id. ListBox1,
 * ListBox2 and ListBox3 narrow the choice step by step, and the search fills ListBox3 directly.
 * The hidden ListBox holds the ids at the same positions as the ListBox3 names. Clicking a
 * category closes the chooser. FormClose then hands the name and id to the first visible form of
 * the editor, the bulk form and the listings form, checked in that order, and enables that form
 * again.
 */
#include "editor/tform3.h"

#include <algorithm>

#include "app/app.h"
#include "bulk/tform11.h"
#include "editor/category_list.h"
#include "editor/tform2.h"
#include "listings/tform9.h"
#include "util/text.h"

namespace {
// An empty line gives false, so line[0] is never read out of range.
bool begins_with(const std::string& line, char type) { return !line.empty() && line[0] == type; }
}  // namespace

TForm3::TForm3(App& app) : Form(app) {
  caption = "Osaston valinta:";
  ListBox.visible = false;
  haku_label.caption = "Etsi nimell\xe4:";
  app.note_created("TForm3");
}

void TForm3::show_chooser(const std::string& current_id) {
  FormShow();
  BringToFront();
  haku.text.clear();
  if (current_id.empty()) return;
  // The first place of the category in the tree: its main category and subcategory.
  const auto& lines = app().form2().osastolista.lines;
  std::string main_name, sub_name;
  bool found = false;
  // main_name and sub_name always hold the latest 'm' and 's' lines seen, so at the matching 'c'
  // line they name its parents.
  for (const std::string& line : lines) {
    if (begins_with(line, 'm')) main_name = category_line_name(line);
    if (begins_with(line, 's')) sub_name = category_line_name(line);
    if (begins_with(line, 'c') && category_line_id(line) == current_id) {
      found = true;
      break;
    }
  }
  if (!found) return;
  // The last equal item wins, and no match leaves -1. The result tells the caller whether the
  // cascade can go on to the next level.
  auto select = [](ComboBox& list, const std::string& name) {
    list.item_index = -1;
    for (std::size_t i = 0; i < list.items.size(); ++i)
      if (list.items[i] == name) list.item_index = static_cast<int>(i);
    return list.item_index >= 0;
  };
  if (!select(ListBox1, main_name)) return;
  ListBox1Click();
  // The subcategory is selected only if ListBox1Click put it into ListBox2.
  if (select(ListBox2, sub_name)) ListBox2Click();
}

void TForm3::hakuChange() {
  std::string wanted = lower_cp1252(haku.text);
  // Leading and trailing blanks are cut, so a search of only blanks clears the lists and shows
  // nothing.
  wanted.erase(0, wanted.find_first_not_of(' '));
  wanted.erase(wanted.find_last_not_of(' ') + 1);
  ListBox.items.clear();
  ListBox3.items.clear();
  // Every list is cleared, so results of the search and selections made through the lists never
  // show together.
  ListBox.item_index = ListBox3.item_index = -1;
  ListBox2.items.clear();
  ListBox2.item_index = -1;
  ListBox1.item_index = -1;
  if (wanted.empty()) return;
  // A category under two subcategories is listed once.
  for (const std::string& line : app().form2().osastolista.lines) {
    if (!begins_with(line, 'c')) continue;
    const std::string name = category_line_name(line), id = category_line_id(line);
    if (lower_cp1252(name).find(wanted) == std::string::npos) continue;
    // The id list decides whether an entry is a duplicate. The same id under another subcategory
    // is therefore skipped, even if its name differs.
    if (std::find(ListBox.items.begin(), ListBox.items.end(), id) != ListBox.items.end()) continue;
    ListBox3.items.push_back(name);
    ListBox.items.push_back(id);
  }
}

void TForm3::FormShow() {
  // The main list is filled once. Later calls keep it as it is.
  if (!ListBox1.items.empty()) return;
  for (const std::string& line : app().form2().osastolista.lines)
    if (begins_with(line, 'm')) ListBox1.items.push_back(category_line_name(line));
}

void TForm3::ListBox1Click() {
  const std::string name = lower_cp1252(ListBox1.selected());
  ListBox.items.clear();
  ListBox2.items.clear();
  ListBox3.items.clear();
  ListBox.item_index = ListBox2.item_index = ListBox3.item_index = -1;
  if (name.empty()) return;
  const auto& lines = app().form2().osastolista.lines;
  std::size_t i = 0;
  // The main line is the first 'm' line whose lower-cased text contains the name. If none matches,
  // i reaches the end and no subcategories are added.
  while (i < lines.size() &&
         !(begins_with(lines[i], 'm') && lower_cp1252(lines[i]).find(name) != std::string::npos))
    ++i;
  // Subcategories are collected until the next line that is neither 's' nor 'c', which is normally
  // the next main category.
  for (++i; i < lines.size() && (begins_with(lines[i], 's') || begins_with(lines[i], 'c')); ++i)
    if (begins_with(lines[i], 's')) ListBox2.items.push_back(category_line_name(lines[i]));
}

void TForm3::ListBox2Click() {
  const std::string main_name = lower_cp1252(ListBox1.selected());
  const std::string name = lower_cp1252(ListBox2.selected());
  ListBox.items.clear();
  ListBox3.items.clear();
  ListBox.item_index = ListBox3.item_index = -1;
  if (main_name.empty() || name.empty()) return;
  const auto& lines = app().form2().osastolista.lines;
  std::size_t i = 0;
  while (i < lines.size() && !(begins_with(lines[i], 'm') &&
                               lower_cp1252(lines[i]).find(main_name) != std::string::npos))
    ++i;
  // The subcategory name is compared whole: "Muut" is not "Muut formaatit".
  while (i < lines.size() &&
         !(begins_with(lines[i], 's') && lower_cp1252(category_line_name(lines[i])) == name))
    ++i;
  // Only the 'c' lines that directly follow the subcategory line belong to it. Names and ids are
  // pushed together to keep their positions paired.
  for (++i; i < lines.size() && begins_with(lines[i], 'c'); ++i) {
    ListBox3.items.push_back(category_line_name(lines[i]));
    ListBox.items.push_back(category_line_id(lines[i]));
  }
}

void TForm3::ListBox3Click() { Close(); }

void TForm3::FormDeactivate() {
  // A chooser that is already hidden is not closed again.
  if (visible) Close();
}

void TForm3::FormClose() {
  App& a = app();
  const int k = ListBox3.item_index;
  // k is checked against both lists, so a name without a paired id counts as no choice.
  const bool chosen = k >= 0 && k < static_cast<int>(ListBox3.items.size()) &&
                      k < static_cast<int>(ListBox.items.size());
  const std::string name = chosen ? ListBox3.items[static_cast<std::size_t>(k)] : "";
  const std::string id = chosen ? ListBox.items[static_cast<std::size_t>(k)] : "";
  // A delivered choice is not delivered again when the chooser next closes without one.
  ListBox3.item_index = ListBox.item_index = -1;
  if (TForm2& editor = a.form2(); editor.visible) {
    editor.enabled = true;
    if (chosen) {
      editor.categorytext.text = name;
      editor.category.text = id;
    }
  } else if (TForm11& bulk = a.form11(); bulk.visible) {
    bulk.enabled = true;
    if (chosen) {
      bulk.Osasto.text = name;
      bulk.osastoid.text = id;
    }
    bulk.BringToFront();
  } else if (TForm9& open = a.form9(); open.visible) {
    open.enabled = true;
    if (chosen) open.vaihdaosastoa(name, id);
  }
}

std::string TForm3::palautakategoriannimi(const std::string& id) {
  return ::palautakategoriannimi(app().form2().osastolista.lines, id);
}
