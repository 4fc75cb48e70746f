// TForm8: the list files, opened, added and saved.
#include "app/app.h"
#include "listing/list_files.h"
#include "sales/sales_files.h"
#include "sales/tform8.h"
#include "util/files.h"
#include "util/text.h"

using namespace sales;

namespace {
const char* const open_filter =
    "Myydyt kohteet|*.vks|Ostetut kohteet|*.vko|Excel 2.1 Worksheet|*.xls";

// Lowers only the name's tail, so ext must already be lower case. A name shorter than ext never
// matches; "a.XLS" with ".xls" matches.
bool ends_with(const std::string& name, const char* ext) {
  const std::string e(ext);
  return name.size() >= e.size() && lower_cp1252(name.substr(name.size() - e.size())) == e;
}
}  // namespace

// Replaces the grid's rows with the file's when adding is false, or appends the file rows it
// lacks. Returns false only when an added list is of the other type.
bool TForm8::open_sales_list(const Grid& file, bool adding) {
  App& a = app();
  // The type from the headers: the counterpart's column names it; the last one wins.
  int type = -1;
  for (int c = 0; c < file.col_count(); ++c) {
    const std::string h = lower_cp1252(file.cell(c, 0));
    // rfind from position 0 is a prefix test: a header starting "ostaja" means type 0 and one
    // starting "myyj" means type 1.
    if (h.rfind("ostaja", 0) == 0) type = 0;
    if (h.rfind("myyj", 0) == 0) type = 1;
  }
  // With no recognised header the file takes the current mode's type, so it is never refused and
  // never switches the mode.
  if (type < 0) type = mode_;
  if (adding && type != mode_) {
    a.dialogs().show_message(
        "Lis\xe4tt\xe4v\xe4 lista on v\xe4\xe4r\xe4\xe4 tyyppi\xe4 (myydyt / ostetut)");
    return false;
  }
  // Opening a whole list of the other type switches the mode and the search choice before the
  // header matching below.
  if (!adding && type != mode_) {
    hakutapa.item_index = mode_ = type;
    XiButton5Click(false);
    Label5.caption.clear();
    set_mode_texts();
  }
  // Columns matched by header text.
  std::vector<int> from(Count, -1);
  // from[c] is the file column whose header equals grid column c's header, or -1. Empty grid
  // headers never match, and among duplicate file headers the last one is used.
  for (int c = 0; c < Count; ++c)
    for (int f = 0; f < file.col_count(); ++f)
      if (!sg.cell(c, 0).empty() && file.cell(f, 0) == sg.cell(c, 0))
        from[static_cast<std::size_t>(c)] = f;
  // Gives file row r in the grid's column order; grid columns with no match stay empty strings.
  auto row_of = [&](int r) {
    std::vector<std::string> row(Count);
    for (int c = 0; c < Count; ++c)
      if (from[static_cast<std::size_t>(c)] >= 0)
        row[static_cast<std::size_t>(c)] = file.cell(from[static_cast<std::size_t>(c)], r);
    return row;
  };
  if (!adding) {
    // Cut to the header row, then sized to the file's row count but at least 2, so a header-only
    // file of 1 row gives 2 rows.
    sg.set_row_count(1);
    sg.set_row_count(std::max(file.row_count(), 2));
    for (int r = 1; r < file.row_count(); ++r) {
      const std::vector<std::string> row = row_of(r);
      for (int c = 0; c < Count; ++c) sg.set_cell(c, r, row[static_cast<std::size_t>(c)]);
    }
    return true;
  }
  // A file row is added unless some grid row has the same item number and buyer key. Added rows
  // are searched too, so duplicates within the file are also dropped.
  for (int r = 1; r < file.row_count(); ++r) {
    const std::vector<std::string> row = row_of(r);
    const std::string& number = row[Kohde];
    // Rows without an item number never take a slot.
    if (number.empty()) continue;
    const std::string key = buyer_key(row[Tunnus]);
    bool listed = false;
    for (int m = 1; m < sg.row_count() && !listed; ++m)
      listed = sg.cell(Kohde, m) == number && buyer_key(sg.cell(Tunnus, m)) == key;
    if (listed) continue;
    // The row goes into the first row from 1 on whose item number is empty; a row is appended only
    // when none is empty.
    int at = 1;
    while (at < sg.row_count() && !sg.cell(Kohde, at).empty()) ++at;
    if (at >= sg.row_count()) sg.set_row_count(at + 1);
    for (int c = 0; c < Count; ++c) sg.set_cell(c, at, row[static_cast<std::size_t>(c)]);
  }
  return true;
}

// Adding true merges the chosen file into the list and false replaces it; nothing happens while
// busy.
void TForm8::avaalistaClick(bool adding) {
  App& a = app();
  if (busy) return;
  Memo4Exit();
  FileDialogRequest request;
  request.filter = open_filter;
  request.filter_index = sold_mode() ? 1 : 2;
  // The last list's folder is preferred, then the data folder.
  request.initial_dir = list_file_folder.empty() ? a.data_folder : list_file_folder;
  request.file_name = list_file_name;
  const FileDialogAnswer answer = a.dialogs().open_file(request);
  if (!answer.accepted) return;
  if (!file_exists(answer.file_name)) {
    a.dialogs().show_message("Tiedostoa ei l\xf6ytynyt!");
    return;
  }
  // The file is read before anything is cleared, so a refused file costs nothing.
  Grid file(worksheet_read_cols, 1);
  if (!read_sales_file(answer.file_name, file)) {
    a.dialogs().show_message(wrong_type_text);
    return;
  }
  // The unsaved-changes question is asked only when replacing, and only after the file proved
  // readable. Declining leaves the list and the remembered name untouched.
  if (!adding && !ask_unsaved()) return;
  list_file_name = answer.file_name;
  list_file_folder = folder_of(answer.file_name);
  if (!adding) XiButton5Click(false);
  // A refused added list stops here: its name is already remembered, but the view and the modified
  // flag are left as they were.
  if (!open_sales_list(file, adding)) return;
  set_date_range_from_list();
  apply_sales_filter();
  huutajaChange();
  select_rows_2_and_1();
  ComboBox1.item_index = 0;
  upda();
  // Adding keeps what was there unsaved; a list opened whole is as saved.
  sales_list_modified = adding;
}

// Returns false on cancel, a declined overwrite or a failed write. Only a successful write records
// the name and clears the modified flag.
bool TForm8::save_list() {
  App& a = app();
  Memo4Exit();
  FileDialogRequest request;
  request.filter = sold_mode() ? "Myydyt kohteet|*.vks|Excel 2.1 Worksheet|*.xls"
                               : "Ostetut kohteet|*.vko|Excel 2.1 Worksheet|*.xls";
  request.filter_index = 1;
  request.default_ext = sold_mode() ? "vks" : "vko";
  request.initial_dir = list_file_folder.empty() ? a.data_folder : list_file_folder;
  request.file_name = list_file_name;
  const FileDialogAnswer answer = a.dialogs().save_file(request);
  if (!answer.accepted) return false;
  const std::string name = answer.file_name;
  // Any answer but Yes, Cancel included, stops the save.
  if (file_exists(name) && a.dialogs().message("Tiedosto on jo olemassa!\r\rKorvataanko " + name,
                                               DialogButtons::YesNoCancel) != DialogResult::Yes)
    return false;
  // The extension decides first. Only for another extension does the chosen filter decide, where
  // index 2 is the worksheet entry of the two-entry filter.
  bool worksheet;
  if (ends_with(name, ".xls"))
    worksheet = true;
  else if (ends_with(name, ".vks") || ends_with(name, ".vko"))
    worksheet = false;
  else
    worksheet = answer.filter_index == 2;
  const std::string bytes = worksheet ? sales_worksheet(sg, view_widths()) : sales_text_list(sg);
  // Buyers' names and addresses: the file is the user's own.
  if (!write_private_file_atomic(name, bytes)) {
    a.dialogs().show_message("Tiedostoa " + name + " ei voi luoda.");
    return false;
  }
  sales_list_modified = false;
  list_file_name = name;
  list_file_folder = folder_of(name);
  return true;
}

// Ignored while busy; save_list's result is not needed here.
void TForm8::tallennalistaClick() {
  if (!busy) save_list();
}

// One width per column of sg2, with 100 for a column whose width is zero or less.
std::vector<int> TForm8::view_widths() const {
  std::vector<int> w;
  for (int c = 0; c < Count; ++c) w.push_back(sg2.col_width(c) <= 0 ? 100 : sg2.col_width(c));
  return w;
}
