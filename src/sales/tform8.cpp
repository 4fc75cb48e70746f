/*
 * Lists sold or bought deals in two grids: sg is a hidden master list, and sg2 is the visible view
 * holding the rows that pass the filter, each with its master row number in column master_row.
 * Edits made in the view, such as paid and sent marks or notes, are copied back to the master by
 * paivita2 through master_of; sorting and deleting act on the master, and apply_sales_filter then
 * rebuilds the view. hakutapa switches between sold and bought mode, which relabels columns, sort
 * choices and show choices. During a fetch begin_busy locks the list controls, and pages_read,
 * deals_started, deal_read and show_fetched_rows move the bar and feed new master rows into the
 * view as they arrive. sales_list_modified marks unsaved changes, which are asked about on clear,
 * on a mode switch and on close.
 */
#include "sales/tform8.h"

#include <algorithm>

#include "app/app.h"
#include "listing/listing_row.h"
#include "queue/tform1.h"
#include "util/helpers.h"
#include "util/text.h"

using namespace sales;

namespace {
const char* const headers_sold[Count] = {"Nro",    "Kohde",      "Kohteen nimi", "Sulkeutunut",
                                         "Hinta",  "Muuttiedot", "Maksettu",     "L\xe4hetetty",
                                         "Ostaja", "Tunnus"};
// One width more than Count, for the view's master_row column.
const int view_widths_start[Count + 1] = {24, 58, 280, 110, 60, -1, 50, 50, 95, 75, -1};
// Shown in Memo4 for a row without a note; Memo4Exit stores it as an empty note.
const char* const note_placeholder = "Lis\xe4tiedot, kirjoita t\xe4h\xe4n";

Label label(const char* caption) {
  Label l;
  l.caption = caption;
  return l;
}

MenuItem item(const char* caption, const char* shortcut = "") {
  return make_item(caption, shortcut);
}

// Zero-padded to width characters: numbers(1, 12, 2) gives "01".."12", and numbers(2007, 2025, 4)
// gives "2007".."2025".
ComboBox numbers(int from, int to, int width) {
  ComboBox c;
  for (int i = from; i <= to; ++i) {
    std::string s = std::to_string(i);
    if (static_cast<int>(s.size()) < width)
      s = std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
    c.items.push_back(s);
  }
  c.item_index = 0;
  return c;
}
}  // namespace

TForm8::TForm8(App& app) : Form(app) {
  caption = "Myydyt / ostetut kohteet";
  init_controls();
  init_templates();
  init_chart();
  for (int c = 0; c < Count; ++c) {
    sg.set_cell(c, 0, headers_sold[c]);
    sg2.set_cell(c, 0, headers_sold[c]);
  }
  for (int c = 0; c <= Count; ++c) sg2.set_col_width(c, view_widths_start[c]);
  sg2.set_cell(master_row, 1, "1");
  sg2.current_col = Nimi;
  sg.visible = false;

  // Year lists run to the current year.
  const int year = decode_datetime(app.program_clock.GetDT()).year;
  // Year lists run from 2007 to the later of 2023 and the current year.
  for (ComboBox* y : {&ComboBox4, &ComboBox7}) *y = numbers(2007, std::max(2023, year), 4);
  // The end date defaults to day index 30 and month index 11 ("31" and "12") of the last listed
  // year; the start lists stay at their first entries.
  ComboBox7.item_index = static_cast<int>(ComboBox7.items.size()) - 1;
  ComboBox5.item_index = 30;
  ComboBox6.item_index = 11;
  MonthCalendar1.date = app.program_clock.GetDT();
  // All twelve choices start set except indexes 6 and 7.
  for (int i = 0; i < 12; ++i) column_choice[static_cast<std::size_t>(i)] = i != 6 && i != 7;
  set_mode_texts();

  if (app.settings.settings_loaded) {
    const SettingsStore::Sales& s = app.settings.sales;
    // A stored template replaces the default only when it has lines.
    for (auto [memo, lines] : {std::pair{&myyd1, &s.myyd1}, std::pair{&myyd2, &s.myyd2},
                               std::pair{&osto1, &s.osto1}, std::pair{&osto2, &s.osto2}})
      if (!lines->empty()) memo->lines = *lines;
    Edit3.text = s.Edit3;
    Edit5.text = s.Edit5;
    // Any stored currency other than 1 reads as index 0.
    valuutta.item_index = s.valuutta == 1 ? 1 : 0;
  }
  // Saves the memos, postage, account number and currency whenever the settings are saved.
  app.settings.on_save([this](SettingsStore& s) {
    s.sales.myyd1 = myyd1.lines;
    s.sales.myyd2 = myyd2.lines;
    s.sales.osto1 = osto1.lines;
    s.sales.osto2 = osto2.lines;
    s.sales.Edit3 = Edit3.text;
    s.sales.Edit5 = Edit5.text;
    s.sales.valuutta = valuutta.item_index == 1 ? 1 : 0;
  });
  width = 1000;
  height = 640;
  app.note_created("TForm8");
}

void TForm8::init_controls() {
  Edit1_label = label("Alkaen:");
  Edit1.text = "0";
  Edit1.max_length = 5;
  Edit2_label = label("M\xe4\xe4r\xe4:");
  Edit2.text = "10";
  Edit2.max_length = 4;
  suoritahaku = make_button("Hae myytyj\xe4 kohteita");
  hakutapa.items = {"Myydyt kohteet", "Ostetut kohteet"};
  hakutapa.item_index = 0;
  ComboBox1_label = label("N\xe4yt\xe4:");
  range_label = label("Ajalta:");
  ComboBox2 = numbers(1, 31, 2);
  ComboBox3 = numbers(1, 12, 2);
  ComboBox5 = numbers(1, 31, 2);
  ComboBox6 = numbers(1, 12, 2);
  Label1_caption = label("Voitettuja:");
  Label2_caption = label("Yhteens\xe4:");
  Label1 = label("0");
  Label2 = label("0\x80");
  Memo1.read_only = true;
  Memo4.max_length = 255;
  Memo4.lines = {note_placeholder};
  XiButton2 = make_button("Avaa lista");
  tallennalista = make_button("Tallenna lista");
  XiButton5 = make_button("Tyhjenn\xe4");
  XiButton9 = make_button("Anna palautetta");
  XiButton9.visible = false;
  viestinmuotoilu = make_button("Viestien muotoilu");
  viestil = make_button("Kopioi viesti");
  osoitel = make_button("Kopioi osoite");
  Tulostus = make_button("Tulosta..");
  progress.visible = false;
  progressstop = make_button("Pys\xe4yt\xe4");

  XiPanel4.visible = false;
  XiPanel4.caption = "Viestien muotoilu";
  for (const char* tab : {"Myytyj\xe4 vain yksi", "Myytyj\xe4 useampia", "Ostettuja vain yksi",
                          "Ostettuja useampia"}) {
    TabSheet t;
    t.caption = tab;
    PageControl1.pages.push_back(t);
  }
  XiButton11 = make_button("Palauta alkuper\xe4inen");
  XiButton12 = make_button("Sulje");
  Edit3_label = label("Postikulut:");
  Edit3.text = "0.80";
  Edit5_label = label("Tilinumero:");
  valuutta_label = label("Valuutta =");
  valuutta.items = {"\x80", "Euroa"};
  valuutta.item_index = 0;
  legend = label(
      "%ko% = Kohteen/kohteiden nimi\r\n%yht% =  Summa kuluineen\r\n%sum% =  Summa ilman "
      "kuluja\r\n%tn% = Tilinro\r\n%kn% = Kohdenumero\r\n%os% = Huutajan osoite  \r\n%lm% = "
      "Lukum\xe4\xe4r\xe4 \r\n%pk% = Postikulut ");

  tallennus.visible = false;
  tallennus.caption = "Tulostus";
  tallennus_label = label("Valitut sarakkeet (vihre\xe4ll\xe4) ");
  // sg4 is the column chooser: three rows of four cells, filled by refresh_chooser.
  sg4.fixed_rows = 0;
  sg4.fixed_cols = 0;
  sg4.current_row = 0;
  sg4.current_col = 0;
  for (int c = 0; c < 4; ++c) sg4.set_col_width(c, 90);
  XiButton1 = make_button("Tulosta lista");
  XiButton6 = make_button("Tulosta ostajien osoitelaput");
  XiButton4 = make_button("Tulosta l\xe4hett\xe4j\xe4 osoitelappuja");
  XiButton6_hint =
      "Voit kiinnitt\xe4\xe4 osoitelaput kirjeisiin l\xe4pin\xe4kyv\xe4ll\xe4 teipill\xe4.";
  XiButton4_hint =
      "Voit kiinnitt\xe4\xe4 oman osoitteesi kirjeisiin l\xe4pin\xe4kyv\xe4ll\xe4 teipill\xe4.";
  XiButton10 = make_button("Sulje");
  omaosoite.lines = {"Testi Myyj\xe4", "Testitie 123 as 4", "56789 Testi"};

  Tiedosto1 = item("Tiedosto");
  Avaalista1 = item("Avaa lista");
  lisaa = item("Lis\xe4\xe4 listaan");
  allennalista1 = item("Tallenna lista..");
  Tyhjennlista = item("Tyhjenn\xe4 lista");
  Sulje1 = item("Sulje");
  Muokkaa1 = item("Toiminnot");
  Poistarivi = item("Poista rivi              Delete");
  Kopioirivileikepydlle1 = item("Kopioi rivi leikep\xf6yd\xe4lle");
  Viestinmuotoilu1 = item("Viestin muotoilu");
  Kopioiviesti = item("Kopioi viesti leikep\xf6yd\xe4lle");
  Kopioiosoite = item("Kopioi osoite leikep\xf6yd\xe4lle");
  ulosta1 = item("Tulosta..");
  Poistakohdelistasta1 = item("Poista kohde listalta", "Ctrl+X");
  Rivileikepoydalle1 = item("Kopioi leikep\xf6yd\xe4lle", "Ctrl+C");
}

void TForm8::set_mode_texts() {
  // The Lahetetty and Ostaja headers of both grids change with the mode.
  const bool sold = sold_mode();
  suoritahaku.caption = sold ? "Hae myytyj\xe4 kohteita" : "Hae ostettuja kohteita";
  for (Grid* g : {&sg, &sg2}) {
    g->set_cell(Lahetetty, 0, sold ? "L\xe4hetetty" : "Saatu");
    g->set_cell(Ostaja, 0, sold ? "Ostaja" : "Myyj\xe4");
  }
  // This order must match the table in huutajaChange and the indexes sg2HeaderClick picks.
  huutaja.items = {sold ? "Ostaja A > Z" : "Myyj\xe4 A > Z",
                   sold ? "Ostaja Z < A" : "Myyj\xe4 Z < A",
                   "Sulkeutumisaika",
                   "Korkein hinta",
                   "Alin hinta",
                   "Kohteen nimi A > Z",
                   "Kohteen nimi Z > A",
                   "Kohdenumero"};
  // The index of this list is the show value passed to the filter (0..3).
  ComboBox1.items = {"N\xe4yt\xe4 kaikki", "Vain maksamattomat",
                     sold ? "Vain l\xe4hett\xe4m\xe4tt\xf6m\xe4t" : "Vain saamattomat",
                     sold ? "Maksetut, ei l\xe4hetetyt" : "Maksetut, ei saadut"};
  huutaja.item_index = 0;
  ComboBox1.item_index = 0;
  // Buyer address labels can be printed only in sold mode.
  XiButton6.enabled = sold;
  refresh_chooser();
}

void TForm8::refresh_chooser() {
  // Cell i goes to column i % 4, row i / 4: i = 5 lands at (1, 1) with the view's fifth header.
  // The last two cells stay blank.
  for (int i = 0; i < 12; ++i) sg4.set_cell(i % 4, i / 4, i < Count ? sg2.cell(i, 0) : "");
}

int TForm8::master_of(int view_row) const {
  if (view_row < 1 || view_row >= sg2.row_count()) return -1;
  // Returns -1 when the view row is out of range or its number does not name a master data row.
  const int m = kokonaisluvuksi(sg2.cell(master_row, view_row));
  return m >= 1 && m < sg.row_count() ? m : -1;
}

std::string TForm8::selected_key() const {
  const int r = selected_row();
  // Empty when nothing valid is selected or the row has no Tunnus.
  if (r < 1 || r >= sg2.row_count() || sg2.cell(Tunnus, r).empty()) return {};
  return buyer_key(sg2.cell(Tunnus, r));
}

void TForm8::paivita2() {
  // Copies every column of each view row back to its master row; rows without a valid master are
  // skipped.
  for (int r = 1; r < sg2.row_count(); ++r) {
    const int m = master_of(r);
    if (m < 0) continue;
    for (int c = 0; c < Count; ++c) sg.set_cell(c, m, sg2.cell(c, r));
  }
}

SalesFilter TForm8::current_filter() const {
  SalesFilter f;
  // A choice index of -1 counts as 0, "show all".
  f.show = std::max(ComboBox1.item_index, 0);
  auto key = [](const ComboBox& y, const ComboBox& m, const ComboBox& d) {
    // Dates join the three list texts: "2023" + "05" + "07" gives 20230507.
    return kokonaisluvuksi(y.selected() + m.selected() + d.selected());
  };
  f.from = key(ComboBox4, ComboBox3, ComboBox2);
  f.to = key(ComboBox7, ComboBox6, ComboBox5);
  return f;
}

void TForm8::apply_sales_filter() {
  fill_view(sg, sg2, current_filter());
  // The current row goes back to 1 if the rebuilt view is now shorter than it.
  if (sg2.current_row >= sg2.row_count()) sg2.current_row = 1;
}

void TForm8::set_date_range_from_list() {
  const int year = decode_datetime(app().program_clock.GetDT()).year;
  // min starts at the end of the current year (20231231 before 2024), so a list without dated rows
  // sets the start there and leaves max 0.
  int min = year < 2024 ? 20231231 : year * 10000 + 1231, max = 0;
  for (int r = 1; r < sg.row_count(); ++r) {
    const std::string& t = sg.cell(Sulkeutunut, r);
    // Only closing texts with "." at index 2, the "dd." form, are counted. Closings 05.03.2022 and
    // 17.11.2023 give 20220305..20231117.
    if (t.size() < 3 || t[2] != '.') continue;
    const int k = closing_date_key(t);
    if (k < 0) continue;
    min = std::min(min, k);
    max = std::max(max, k);
  }
  set_date_lists(min, max);
}

void TForm8::set_date_lists(int from, int to) {
  // The year lists reach the newest deal's year (the program may run over a new year).
  if (to > 0)
    for (ComboBox* y : {&ComboBox4, &ComboBox7})
      while (!y->items.empty() && kokonaisluvuksi(y->items.back()) < to / 10000)
        y->items.push_back(std::to_string(kokonaisluvuksi(y->items.back()) + 1));
  auto set = [](int key, ComboBox& d, ComboBox& m, ComboBox& y) {
    // Day and month become indexes clamped to 0..30 and 0..11; a year missing from the list leaves
    // its selection unchanged.
    d.item_index = std::clamp(key % 100 - 1, 0, 30);
    m.item_index = std::clamp(key / 100 % 100 - 1, 0, 11);
    const std::string ys = std::to_string(key / 10000);
    for (std::size_t i = 0; i < y.items.size(); ++i)
      if (y.items[i] == ys) y.item_index = static_cast<int>(i);
  };
  // A zero end key (no dated rows) leaves the end lists as they are.
  if (to > 0) set(to, ComboBox5, ComboBox6, ComboBox7);
  set(from, ComboBox2, ComboBox3, ComboBox4);
}

void TForm8::upda() {
  // The hint is shown at most once per window, and only while the master list is empty.
  if (sg.cell(Kohde, 1).empty() && !hint_shown_) {
    hint_shown_ = true;
    app().dialogs().show_message(
        "Avaa ensin lista tai tee haku m\xe4\xe4r\xe4n perusteella.\r\n\r\nT\xe4m\xe4n "
        "j\xe4lkeen tuloksia voi rajata sulkeutumisajan mukaan.");
  }
  apply_sales_filter();
  sg2SelectCell(sg2.current_col, sg2.current_row);
}

void TForm8::huutajaChange() {
  // Each sort choice maps to a column and direction: index 3, "Korkein hinta", sorts Hinta
  // descending.
  static const std::pair<int, bool> table[] = {
      {Ostaja, true}, {Ostaja, false}, {Sulkeutunut, false}, {Hinta, false},
      {Hinta, true},  {Nimi, true},    {Nimi, false},        {Kohde, false}};
  const int i = huutaja.item_index;
  if (i < 0 || i >= 8) return;
  sort_sales(table[i].first, table[i].second);
}

void TForm8::sort_sales(int column, bool ascending) {
  // Ignored while busy, because show_fetched_rows feeds master rows to the view by position.
  if (busy) return;
  sort_sales_rows(sg, column, ascending);
  apply_sales_filter();
  sg2SelectCell(sg2.current_col, sg2.current_row);
}

void TForm8::sg2HeaderClick(int col) {
  const int now = huutaja.item_index;
  int choice = -1;
  switch (col) {
    case Kohde:
      choice = 7;
      break;
    case Nimi:
      // Clicking the same header again flips the direction: Nimi toggles between 5 and 6, Hinta
      // between 3 and 4, and Ostaja gives 0 unless 0 is already chosen.
      choice = now == 5 ? 6 : 5;
      break;
    case Sulkeutunut:
      choice = 2;
      break;
    case Ostaja:
      choice = now != 0 ? 0 : 1;
      break;
    case Hinta:
      choice = now == 3 ? 4 : 3;
      break;
    default:
      return;
  }
  huutaja.item_index = choice;
  huutajaChange();
}

void TForm8::Edit1Exit() {
  if (kokonaisluvuksi(Edit1.text) < 0) Edit1.text = "0";
}

void TForm8::Edit2Exit() {
  // Keeps the count in 1..9999, which the four-character limit also allows.
  const int v = kokonaisluvuksi(Edit2.text);
  if (v < 1)
    Edit2.text = "10";
  else if (v > 9999)
    Edit2.text = "9999";
}

bool TForm8::ask_unsaved() {
  // Storing a note still being typed first lets it count as a change.
  Memo4Exit();
  if (!sales_list_modified || sg.cell(Kohde, 1).empty()) return true;
  const DialogResult r = app().dialogs().message(
      "Listaa ei ole tallennettu!\r\rHaluatko tallentaa?", DialogButtons::YesNoCancel);
  if (r == DialogResult::Cancel) return false;
  // Yes returns whether the save succeeded; No goes on without saving.
  if (r == DialogResult::Yes) return save_list();
  return true;
}

// "Tyhjennä"
bool TForm8::XiButton5Click(bool from_button) {
  if (busy) return false;
  // A call from code skips the question and keeps the file name and totals; hakutapaChange asks
  // before calling it this way.
  if (from_button && !ask_unsaved()) return false;
  for (Grid* g : {&sg, &sg2}) {
    g->set_row_count(1);
    g->set_row_count(2);
  }
  // The single empty view row points at master row 1.
  sg2.set_cell(master_row, 1, "1");
  sg2.current_row = 1;
  sales_list_modified = false;
  Memo1.lines.clear();
  Memo4.lines = {note_placeholder};
  if (from_button) {
    list_file_name.clear();
    Label1.caption = "0";
    Label2.caption = "0\x80";
    Label5.caption.clear();
  }
  return true;
}

void TForm8::hakutapaChange() {
  const int wanted = hakutapa.item_index;
  // The list is put back to the current mode first, so a refused change (busy, same mode or
  // cancelled) still shows the old one.
  hakutapa.item_index = mode_;
  if (busy || wanted == mode_ || !ask_unsaved()) return;
  hakutapa.item_index = mode_ = wanted;
  XiButton5Click(false);
  Label5.caption.clear();
  set_mode_texts();
}

void TForm8::sg2MouseDown(int col, int row, MouseButton button, bool shift) {
  MonthCalendar1.visible = false;
  // A fetch rebuilds the rows when it ends: nothing is marked meanwhile.
  if (busy) return;
  if (row == 0) {
    sg2HeaderClick(col);
    return;
  }
  if (row < 1 || row >= sg2.row_count()) return;
  const bool has_title = !sg2.cell(Nimi, row).empty();
  // On a paid or sent cell, a left click on an empty mark opens the calendar, a right click on an
  // empty mark sets "x", and any click on a set mark clears it.
  if ((col == Maksettu || col == Lahetetty) && has_title) {
    std::string value;
    const bool empty = !mark_set(sg2.cell(col, row));
    if (button == MouseButton::Left && empty) {
      MonthCalendar1.visible = true;
      MonthCalendar1.col = col;
      // The calendar remembers the deal by item and buyer, because the view may change before a
      // date is picked.
      MonthCalendar1.item = sg2.cell(Kohde, row);
      MonthCalendar1.buyer = sg2.cell(Tunnus, row);
      MonthCalendar1.shift = shift;
      return;
    }
    if (button == MouseButton::Right && empty) value = "x";
    sg2.set_cell(col, row, value);
    // With Shift the same value goes to every row of the same buyer key.
    if (shift) {
      const std::string key = buyer_key(sg2.cell(Tunnus, row));
      for (int r = 1; r < sg2.row_count(); ++r)
        if (!sg2.cell(Kohde, r).empty() && buyer_key(sg2.cell(Tunnus, r)) == key)
          sg2.set_cell(col, r, value);
    }
    paivita2();
    sales_list_modified = true;
    return;
  }
  // A right click on another cell of a real row selects it and asks for the popup menu.
  if (button == MouseButton::Right && master_of(row) > 0 && !sg2.cell(Kohde, row).empty()) {
    sg2SelectCell(col, row);
    popup_requested = true;
  }
}

void TForm8::MonthCalendar1Select(DateTime date) {
  MonthCalendar1.visible = false;
  MonthCalendar1.date = date;
  const int col = MonthCalendar1.col;
  if (busy || (col != Maksettu && col != Lahetetty)) return;
  int row = 0;
  // Finds the row again by item and buyer; 0 means it is gone, so nothing is written.
  for (int r = 1; r < sg2.row_count() && row == 0; ++r)
    if (sg2.cell(Kohde, r) == MonthCalendar1.item && sg2.cell(Tunnus, r) == MonthCalendar1.buyer)
      row = r;
  if (row == 0 || MonthCalendar1.item.empty()) return;
  // The date is stored as day/month, e.g. "7/5".
  const std::string value = format_datetime("d/m", date);
  sg2.set_cell(col, row, value);
  if (MonthCalendar1.shift) {
    const std::string key = buyer_key(sg2.cell(Tunnus, row));
    for (int r = 1; r < sg2.row_count(); ++r)
      if (!sg2.cell(Kohde, r).empty() && buyer_key(sg2.cell(Tunnus, r)) == key)
        sg2.set_cell(col, r, value);
  }
  paivita2();
  sales_list_modified = true;
}

void TForm8::sg2SelectCell(int col, int row) {
  if (row < 1 || row >= sg2.row_count()) return;
  sg2.current_col = col;
  sg2.current_row = row;
  std::string note = sg2.cell(Muut, row);
  if (!mark_set(note)) {
    Memo4.lines = {note_placeholder};
  } else {
    std::string text;
    std::size_t at = 0, p;
    // Notes are stored with "<BR>" for line breaks: "a<BR>b" shows as "a", a line break, "b".
    while ((p = note.find("<BR>", at)) != std::string::npos) {
      text += note.substr(at, p - at) + "\r\n";
      at = p + 4;
    }
    Memo4.set_text(text + note.substr(at));
  }
  const int m = master_of(row);
  // The contact comes from the master row, since the view's Ostaja cell is drawn only as its first
  // line.
  std::string contact = m > 0 ? contact_memo_text(sg.cell(Ostaja, m)) : std::string();
  if (contact.size() >= 2) contact.resize(contact.size() - 2);  // the memo has no last break
  Memo1.set_text(contact);
  update_totals();
}

void TForm8::update_totals() {
  const std::string key = selected_key();
  std::int64_t all_sum = 0, buyer_sum = 0;
  int all = 0, buyer = 0;
  for (int r = 1; r < sg2.row_count(); ++r) {
    const std::string& price = sg2.cell(Hinta, r);
    // The overall count takes only prices containing "."; the buyer count takes every row with the
    // selected buyer's key.
    if (price.find('.') != std::string::npos) {
      ++all;
      all_sum += cents_of(price);
    }
    if (!key.empty() && buyer_key(sg2.cell(Tunnus, r)) == key) {
      ++buyer;
      buyer_sum += cents_of(price);
    }
  }
  Label1.caption = std::to_string(buyer);
  Label2.caption = cents_text(buyer_sum) + "\x80";
  // With prices "12.50" and "3.00" for one buyer, Label1 shows "2" and Label2 "15.50" with the
  // currency mark.
  Label5.caption = std::to_string(all) + "kpl yht. " + cents_text(all_sum) + "\x80";
}

void TForm8::Memo4Enter() {
  if (Memo4.text() == note_placeholder) Memo4.lines.clear();
}

void TForm8::Memo4Exit() {
  const int row = selected_row();
  if (busy || row < 1 || row >= sg2.row_count() || master_of(row) < 0) return;
  std::string text = Memo4.text();
  if (text == note_placeholder) text.clear();
  std::string stored;
  // A CR, an LF or a CR LF pair each becomes one "<BR>": "a\r\nb\nc" is stored as "a<BR>b<BR>c".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      stored += "<BR>";
    } else {
      stored += text[i];
    }
  }
  // An unchanged note does not mark the list as modified.
  if (stored == sg2.cell(Muut, row)) return;
  sg2.set_cell(Muut, row, stored);
  paivita2();
  sales_list_modified = true;
}

CellStyle TForm8::sg2DrawCell(int col, int row) const {
  CellStyle s;
  const std::string& cell = sg2.cell(col, row);
  s.text = cell;
  if (row == 0) {
    s.background = rgb(0xA2, 0xB3, 0xCB);
    return s;
  }
  s.background = row % 2 == 1 ? rgb(0xEC, 0xF4, 0xFF) : rgb(0xFE, 0xFE, 0xFE);
  const bool has_item = !sg2.cell(Kohde, row).empty();
  const std::string key = selected_key();
  // Every row of the selected buyer is tinted.
  if (has_item && !key.empty() && buyer_key(sg2.cell(Tunnus, row)) == key)
    s.background = rgb(0xA6, 0xCA, 0xF0);
  if (col == Maksettu || col == Lahetetty) {
    s.font_color = clGreen;
    s.bold = true;
  }
  if (col == Ostaja) {
    // Only the first line of the contact is shown; a contact without a line break shows empty.
    std::size_t end = cell.find('\r');
    if (end == std::string::npos) end = cell.find('\n');
    s.text = end == std::string::npos ? std::string() : cell.substr(0, end);
  }
  if (col == Tunnus) s.text = buyer_key(cell);
  if (col == Nro) s.text = has_item ? std::to_string(row) : std::string();
  return s;
}

bool TForm8::sg2DblClick(int col, int row) {
  App& a = app();
  if (row < 1 || row >= sg2.row_count()) return false;
  if (col == Nimi && sg2.cell(Kohde, row).size() > 3) {
    a.avaalinkki(a.deployment().www_base + "kohteet/" + sg2.cell(Kohde, row));
    return true;
  }
  if (col == Tunnus && sg2.cell(Tunnus, row).size() > 1) {
    a.avaalinkki(
        a.deployment().www_base + "kayttaja/" +
        a.form1().tunnuksestaid(HTTPEncode(cp1252_to_utf8(buyer_key(sg2.cell(Tunnus, row))))));
    return true;
  }
  return false;
}

void TForm8::sg2KeyDown(GridKey key) {
  if (key == GridKey::CtrlC) {
    copy_rows();
    return;
  }
  // Any key other than Ctrl+C on a row with a master row asks to delete it.
  if (master_of(selected_row()) > 0) delete_row();
}

void TForm8::delete_row() {
  const int row = selected_row();
  const int m = master_of(row);
  if (busy || m < 0 || sg2.cell(Kohde, row).empty()) return;
  if (app().dialogs().message("Poista kohde " + sg2.cell(Kohde, row) + "?", DialogButtons::YesNo) !=
      DialogResult::Yes)
    return;
  // The master row is deleted and the view rebuilt from it, so view rows get new master numbers.
  DeleteRow(sg, m);
  apply_sales_filter();
  sales_list_modified = true;
  sg2SelectCell(sg2.current_col, sg2.current_row);
}

void TForm8::copy_rows() {
  const std::string key = selected_key();
  if (key.empty()) return;
  std::string out;
  for (int r = 1; r < sg2.row_count(); ++r) {
    if (sg2.cell(Kohde, r).empty() || buyer_key(sg2.cell(Tunnus, r)) != key) continue;
    // Copies columns 1..9 except the paid and sent marks for each row of the selected buyer. A CR
    // inside a cell becomes a tab and an LF is dropped, so "A\r\nB" gives "A\tB\t".
    for (int c = 1; c <= 9; ++c) {
      if (c == Maksettu || c == Lahetetty) continue;
      for (char ch : sg2.cell(c, r)) {
        if (ch == '\r')
          out += '\t';
        else if (ch != '\n')
          out += ch;
      }
      // Each cell ends with one tab unless the output already ends in one.
      if (out.empty() || out.back() != '\t') out += '\t';
    }
    out += "\r\n";
  }
  app().clipboard().set_text(out);
}

void TForm8::show_progress(const std::string& title, int maximum) {
  progresstitle.caption = title;
  prog.max = std::max(maximum, 1);
  prog.position = 0;
  progressstop.enabled = true;
  progress.visible = true;
}

void TForm8::hide_progress() {
  progress.visible = false;
  prog.position = 0;
  prog.text.clear();
}

void TForm8::begin_busy() {
  busy = true;
  run_lock_.lock({&suoritahaku, &XiButton2, &tallennalista, &XiButton5, &hakutapa, &huutaja,
                  &Avaalista1, &lisaa, &allennalista1, &Tyhjennlista, &Poistarivi,
                  &Poistakohdelistasta1});
}

void TForm8::end_busy() {
  run_lock_.release();
  busy = false;
}

namespace {
// 10000 as "10 000", the way counts are written in Finnish (a space that does not break).
std::string grouped(int n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each group of three digits counted from the right: 1234567 gives "1
    // 234 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '\xa0';
    out += digits[i];
  }
  return out;
}
}  // namespace

void TForm8::pages_read(int done, int total) {
  prog.position = std::min(done, prog.max);
  prog.text = "sivu " + grouped(done) + "/" + grouped(total);
}

void TForm8::deals_started(int pages, int deals) {
  // The bar runs through the pages first, then the deals; at least one deal step keeps the range
  // above the page count.
  prog.max = pages + std::max(deals, 1);
  prog.position = pages;
  prog.text = "kauppa 0/" + grouped(deals);
  // The deals of this fetch go to the end of the master list, after what it held.
  view_fed_ = 1;
  while (view_fed_ < sg.row_count() && !sg.cell(Kohde, view_fed_).empty()) ++view_fed_;
  view_next_ = 1;
  while (view_next_ < sg2.row_count() && !sg2.cell(Kohde, view_next_).empty()) ++view_next_;
}

void TForm8::deal_read(int pages, int done, int deals) {
  // The position is pages plus deals done, capped at the maximum.
  prog.position = std::min(pages + done, prog.max);
  prog.text = "kauppa " + grouped(done) + "/" + grouped(deals);
}

void TForm8::show_fetched_rows() {
  // The show choice applies; the date range is set from the whole list when the fetch ends,
  // and then takes in every deal, so a deal shows now whatever the range says.
  SalesFilter f = current_filter();
  f.from = 0;
  f.to = 99991231;
  // Each call goes on from where the last one stopped and ends at the first master row without
  // Kohde, growing the view as needed.
  int& v = view_next_;
  for (; view_fed_ < sg.row_count() && !sg.cell(Kohde, view_fed_).empty(); ++view_fed_) {
    if (!passes_filter(sg, view_fed_, f)) continue;
    if (v >= sg2.row_count()) sg2.set_row_count(v + 1);
    for (int c = 0; c < Count; ++c) sg2.set_cell(c, v, sg.cell(c, view_fed_));
    sg2.set_cell(master_row, v, std::to_string(view_fed_));
    ++v;
  }
}

void TForm8::progressstopClick() { app().stop_flag = true; }

void TForm8::select_rows_2_and_1() {
  // Ends with row 1 selected, after row 2 when there is one.
  if (sg2.row_count() > 2) sg2SelectCell(sg2.current_col, 2);
  sg2SelectCell(sg2.current_col, 1);
}

bool TForm8::FormCloseQuery() {
  // Stores a note being typed before the unsaved check.
  Memo4Exit();
  if (busy) {
    // The fetch ends at its next check; the window closes when it has unwound.
    app().stop_flag = true;
    close_pending_ = true;
    return false;
  }
  if (!ask_unsaved()) return false;
  // Cleared so that the close now under way does not ask again.
  sales_list_modified = false;
  return true;
}

void TForm8::FormClose() {
  app().stop_flag = true;
  MonthCalendar1.visible = false;
  chart.visible = false;
  // The main window is enabled again as this one closes.
  app().form1().enabled = true;
}
