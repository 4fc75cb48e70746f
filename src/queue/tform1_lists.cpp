// The main window's list files: open, save and clear the queue.
#include <map>

#include "app/app.h"
#include "listing/list_files.h"
#include "listing/run_journal.h"
#include "pictures/picture_files.h"
#include "queue/publish_run.h"
#include "queue/tform1.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
bool ends_with_ignore_case(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && lower_cp1252(text.substr(text.size() - tail.size())) == tail;
}

// The text from the last "." on, or the whole name when it has none.
std::string extension_of(const std::string& name) {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot);
}

// File names one to a line; a long list ends with the count of the rest.
std::string name_lines(const std::vector<std::string>& names) {
  constexpr std::size_t shown = 10;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < shown; ++i) text += "\r\n" + names[i];
  if (names.size() > shown) text += "\r\n... ja " + std::to_string(names.size() - shown) + " muuta";
  return text;
}
}  // namespace

void TForm1::avaalistaClick() { avaa_lista(); }
void TForm1::tallennalistaClick() { tallenna_lista(); }
void TForm1::tyhjennalistaClick() { tyhjenna_lista(); }

bool TForm1::avaa_lista() {
  App& a = app();
  FileDialogRequest request;
  request.filter = "Uudet ja sulkeutuneet ilmoitukset(*.vki;*.vkl;*.csv)|*.vki;*.vkl;*.csv";
  if (!list_file_name.empty()) {
    request.initial_dir = list_file_folder;
    request.file_name = list_file_name;
  } else {
    request.initial_dir = a.data_folder + "kohdelistat";
  }
  FileDialogAnswer answer = a.dialogs().open_file(request);
  if (!answer.accepted) return false;
  if (!file_exists(answer.file_name)) {
    a.dialogs().show_message("Tiedostoa ei l\xf6ytynyt!");
    return false;
  }
  const std::string started_in = request.initial_dir;
  if (!open_list_file(answer.file_name)) return false;
  list_file_folder = started_in;
  return true;
}

bool TForm1::open_list_file(const std::string& file_name) {
  App& a = app();
  // The file is read before the queue is cleared, so a refused file costs nothing.
  Grid loaded(col::Count, 2);
  setup_listing_grid(loaded);
  bool book_import = false;
  std::string error;
  const std::string stamp = file_stamp(file_name);
  if (!load_list_file(loaded, file_name, book_import, error)) {
    a.dialogs().show_message(error);
    return false;
  }
  if (!tyhjenna_lista()) return false;
  list_file_name = file_name;
  list_file_stamp = stamp;

  sg.set_row_count(loaded.row_count());
  for (int r = 1; r < loaded.row_count(); ++r)
    for (int c = 0; c < col::Count; ++c) sg.set_cell(c, r, loaded.cell(c, r));
  // The selection moves through row 2 to row 1, so the selection logic runs as on a click.
  if (sg.row_count() > 2) sgSelectCell(sg.current_col, 2);
  sgSelectCell(sg.current_col, 1);

  prepare_opened_rows(
      sg, a.data_folder, book_import,
      [&a] {
        std::string value;
        if (!a.dialogs().input("T\xe4ydent\xe4minen..", "Osasta kohteista puuttuu postinumero?",
                               value))
          return std::string();
        return value;
      },
      file_name);
  jarjestys.item_index = 0;
  // Pictures first: the journal knows the rows by the copies' names.
  list_modified = false;
  bring_pictures_into_folder();
  // Listings created by a run the list does not show yet (the program was stopped before
  // the list was saved) come back from the journal.
  if (take_back_from_journal(file_name)) list_modified = true;
  return true;
}

bool TForm1::take_back_from_journal(const std::string& list_file) {
  App& a = app();
  const RestoreResult r = RunJournal(a.data_folder, &a.clock()).restore(sg, {list_file, false});
  unsettled_runs.insert(unsettled_runs.end(), r.runs.begin(), r.runs.end());
  if (const std::string text = restored_rows_text(r); !text.empty()) a.dialogs().show_message(text);
  return r.changed > 0;
}

void TForm1::settle_runs() {
  App& a = app();
  if (!unsettled_runs.empty()) RunJournal(a.data_folder, &a.clock()).end_runs(unsettled_runs);
  unsettled_runs.clear();
  // The recovered queue is kept in its file until it is saved or let go.
  if (recovered_queue) delete_file(recovery_file());
  recovered_queue = false;
}

void TForm1::bring_pictures_into_folder() {
  App& a = app();
  const std::string folder = a.data_folder + "ilmoitustenkuvat";
  auto outside = [&](const std::string& slot) {
    return !slot.empty() && !file_inside_folder(slot, folder);
  };
  std::map<std::string, std::string> copies;  // picture outside -> its copy, "" if none
  for (int r = 1; r < sg.row_count(); ++r)
    for (const std::string& slot : split_slots(sg.cell(col::Image, r)))
      if (outside(slot)) copies.emplace(slot, std::string());
  if (copies.empty()) return;

  a.stop_flag = false;
  naytapaneeli1("Kopioidaan kuvia kuvakansioon..", static_cast<int>(copies.size()), true);
  std::vector<std::string> copied, unreadable;
  for (auto& [file, copy] : copies) {
    a.pump().run();
    if (a.stop_flag) break;
    copy = copy_into_pictures_folder(a, file);
    (copy.empty() ? unreadable : copied).push_back(file);
    ++prog.position;
  }
  piilotapaneeli();
  // Rows are looked up again: the pump ran between the pictures.
  for (int r = 1; r < sg.row_count(); ++r) {
    PictureSlots slots = split_slots(sg.cell(col::Image, r));
    bool changed = false;
    for (std::string& slot : slots) {
      const auto at = copies.find(slot);
      if (at == copies.end() || at->second.empty()) continue;
      slot = at->second;
      changed = true;
    }
    if (changed) sg.set_cell(col::Image, r, merge_slots(slots));
  }
  if (!copied.empty()) list_modified = true;

  std::vector<std::string> parts;
  if (!copied.empty())
    parts.push_back(
        "Listan kuvia oli kuvakansion ulkopuolella. Ne kopioitiin kuvakansioon ilman "
        "tiedostojen muita tietoja (kuten kameran ja sijainnin tiedot), ja ilmoituksiin "
        "l\xe4hetet\xe4\xe4n vain kopiot:" +
        name_lines(copied));
  if (!unreadable.empty())
    parts.push_back(
        "N\xe4it\xe4 kuvakansion ulkopuolisia tiedostoja ei voitu lukea kuvina, eik\xe4 "
        "niit\xe4 l\xe4hetet\xe4:" +
        name_lines(unreadable));
  if (a.stop_flag)
    parts.push_back(
        "Kopiointi keskeytettiin: loppuja kuvakansion ulkopuolisia kuvia ei "
        "l\xe4hetet\xe4.");
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "\r\n\r\n") + part;
  a.dialogs().show_message(text);
}

bool TForm1::tallenna_lista() {
  App& a = app();
  if (!onkolistassakohteita(sg)) {
    a.dialogs().show_message("Listassa ei ole yht\xe4\xe4n kohdetta!");
    return false;
  }
  FileDialogRequest request;
  request.filter = "Ilmoituksetlista|*.vki|Comma-separated values (*.csv)|*.csv";
  request.filter_index = ends_with_ignore_case(list_file_name, ".csv") ? 2 : 1;
  if (!list_file_name.empty()) {
    request.file_name = remove_ignore_case(remove_ignore_case(list_file_name, ".csv"), ".vki");
    request.initial_dir = list_file_folder;
  } else {
    request.initial_dir = a.data_folder + "kohdelistat";
  }
  FileDialogAnswer answer = a.dialogs().save_file(request);
  if (!answer.accepted) return false;

  const bool csv = answer.filter_index == 2;
  std::string name = answer.file_name;
  const std::string ext = extension_of(name);
  if (csv) {
    if (ext != ".csv") name += ".csv";
  } else if (ext != ".vki" && ext != ".vkl") {
    name += ".vki";
  }

  // A list file someone else changed since this queue read or wrote it would lose what
  // they wrote: the question says so.
  const bool changed_on_disk =
      name == list_file_name && !list_file_stamp.empty() && file_stamp(name) != list_file_stamp;
  if (file_exists(name) &&
      a.dialogs().message(changed_on_disk ? "Tiedostoa " + name +
                                                " on muutettu sen j\xe4lkeen, kun lista avattiin "
                                                "tai tallennettiin.\r\rKorvataanko se t\xe4ll\xe4 "
                                                "listalla?"
                                          : "Tiedosto on jo olemassa!\r\rKorvataanko " + name,
                          DialogButtons::YesNoCancel) != DialogResult::Yes)
    return false;

  if (!(csv ? SaveToCSV(sg, name) : SimplSaveToFile(sg, name))) {
    a.dialogs().show_message("Tiedostoa " + name + " ei voi luoda.");
    return false;
  }
  list_modified = false;
  list_file_name = name;
  list_file_stamp = file_stamp(name);
  list_file_folder = request.initial_dir;
  // The saved list now keeps what the journal kept for the runs' rows.
  settle_runs();
  return true;
}

bool TForm1::tyhjenna_lista() {
  App& a = app();
  if (list_modified && !sg.cell(col::Title, 1).empty()) {
    DialogResult r = a.dialogs().message("Listaa ei ole tallennettu!\r\rHaluatko tallentaa?",
                                         DialogButtons::YesNoCancel);
    if (r == DialogResult::Cancel) return false;
    // The queue goes only once it is safely written: a cancelled or failed save keeps it.
    if (r == DialogResult::Yes && !tallenna_lista()) return false;
    // Let go: the runs' results go with the queue.
    if (r == DialogResult::No) settle_runs();
  }
  for (int r = 1; r < sg.row_count(); ++r)
    for (int c = 0; c < sg.col_count(); ++c) sg.set_cell(c, r, std::string());
  sg.set_row_count(2);
  list_file_name.clear();
  list_file_stamp.clear();
  list_modified = false;
  jarjestys.item_index = 0;
  return true;
}
