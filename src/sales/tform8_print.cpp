// TForm8: buyer messages, addresses and printing.
#include "app/app.h"
#include "html/tform6.h"
#include "listing/list_files.h"
#include "sales/tform8.h"
#include "util/helpers.h"
#include "util/text.h"

using namespace sales;

namespace {
// A one-byte string, so euro[0] can be compared with single chars below.
const char* const euro = "\x80";

// Every line ends with CR LF, the last one too; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// A grid cell as printed HTML: escaped, its line breaks (and the notes' "<BR>") kept.
std::string html_cell(const std::string& cell) {
  // Turns "<BR>", CR and CR LF into '\n'; a lone '\n' passes as it is.
  std::string plain;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell.compare(i, 4, "<BR>") == 0) {
      plain += '\n';
      i += 3;
    } else if (cell[i] == '\r') {
      if (i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
      plain += '\n';
    } else {
      plain += cell[i];
    }
  }
  while (!plain.empty() && plain.back() == '\n') plain.pop_back();
  std::string out;
  // Breaks become "<BR>" only after escaping, so these tags are never escaped themselves.
  for (char c : html_escape(plain)) {
    if (c == '\n')
      out += "<BR>";
    else
      out += c;
  }
  return out;
}
}  // namespace

// The memo order is sold single, sold several, bought single, bought several, as message_template
// chooses. Each starting text is kept in start_templates_ for XiButton11Click.
void TForm8::init_templates() {
  const std::vector<std::string> starts[4] = {
      {"Hei!", "", "Kaupat kohteesta \"%ko%\" %sum% + postikulut %pk% = %yht%",
       "Tilinumero on %tn%. Kun summa n\xe4kyy tilill\xe4, niin l\xe4het\xe4n osoitteeseen: %os% ",
       "", "Kiitos kaupoista!"},
      {"Hei!", "", "Kaupat %lm% kohteesta:", "%ko%", "",
       "Yhteens\xe4 %sum% + postikulut %pk% = %yht%",
       "Tilinumero on %tn%. Kun summa n\xe4kyy tilill\xe4, niin l\xe4het\xe4n osoitteeseen: %os%",
       "", "Kiitos kaupoista!"},
      {"Hei!", "", "Huusin kohteen \"%ko%\" %sum%",
       "Ilmoitatko tilinumeron ja summan postikuluineen, niin maksan pois!"},
      {"Hei!", "", "Kaupat %lm% kohteesta:", "%ko%", "Yhteens\xe4 %sum%", "",
       "Ilmoitatko tilinumeron ja summan postikuluineen, niin maksan pois!"},
  };
  Memo* memos[4] = {&myyd1, &myyd2, &osto1, &osto2};
  for (int i = 0; i < 4; ++i) {
    memos[i]->lines = starts[i];
    start_templates_[static_cast<std::size_t>(i)] = memos[i]->text();
  }
}

void TForm8::viestinmuotoiluClick() {
  XiPanel4.visible = true;
  tallennus.visible = false;
}

// "Palauta alkuperäinen"
void TForm8::XiButton11Click() {
  // Clamping keeps the page index within the four memos, which follow the order of init_templates.
  const int page = std::clamp(PageControl1.active_page, 0, 3);
  Memo* memos[4] = {&myyd1, &myyd2, &osto1, &osto2};
  memos[page]->set_text(start_templates_[static_cast<std::size_t>(page)]);
}

// "Sulje"
void TForm8::XiButton12Click() { XiPanel4.visible = false; }

void TForm8::Edit3Exit() {
  std::string t = Edit3.text;
  for (char& c : t)
    if (c == ',') c = '.';
  // Commas become points first. Text that desimaaliluvuksi reads as negative is replaced with
  // "0.80"; otherwise the text stays, with points.
  Edit3.text = desimaaliluvuksi(t) < 0 ? "0.80" : t;
}

// update_totals runs first so Label1 holds the current item count. More than one item picks the
// several-items template of the current mode.
const Memo& TForm8::message_template() {
  update_totals();
  const int n = kokonaisluvuksi(Label1.caption);
  return sold_mode() ? (n > 1 ? myyd2 : myyd1) : (n > 1 ? osto2 : osto1);
}

std::string TForm8::compose_message() {
  const Memo& templ = message_template();
  const int n = kokonaisluvuksi(Label1.caption);
  const int row = selected_row();
  const std::string key = selected_key();

  MessageValues v;
  v.pk = Edit3.text + euro;
  v.tn = Edit5.text;
  v.lm = Label1.caption;
  // With several items %ko% lists each sg2 row of the selected buyer as name and price, one per CR
  // LF line. Otherwise it is the selected row's name.
  if (n > 1) {
    for (int r = 1; r < sg2.row_count(); ++r)
      if (!sg2.cell(Kohde, r).empty() && buyer_key(sg2.cell(Tunnus, r)) == key)
        v.ko += sg2.cell(Nimi, r) + " " + sg2.cell(Hinta, r) + "\r\n";
  } else {
    v.ko = sg2.cell(Nimi, row);
  }
  // The address comes from the master row's buyer cell. With no master row (m of 0 or less), an
  // empty contact is used.
  const int m = master_of(row);
  std::string address;
  for (const std::string& line : address_lines(contact_fields(m > 0 ? sg.cell(Ostaja, m) : "")))
    address += (address.empty() ? "" : ", ") + line;
  v.os = address;
  v.kn = sg2.cell(Kohde, row);
  v.sum = Label2.caption;
  std::string sum = Label2.caption;
  // The trailing euro byte is dropped so cents_of reads only the number. Postage 0.80 and a sum of
  // 12.50 give 80 + 1250 = 1330 cents, written back by cents_shortest.
  if (!sum.empty() && sum.back() == euro[0]) sum.pop_back();
  v.total = cents_shortest(cents_of(Edit3.text) + cents_of(sum)) + euro;

  std::string message = fill_message(joined(templ.lines), v);
  // With the second currency choice every euro byte, in the amounts too, becomes " Euroa".
  if (valuutta.item_index == 1) {
    std::string out;
    for (char c : message) {
      if (c == euro[0])
        out += " Euroa";
      else
        out += c;
    }
    message = out;
  }
  return message;
}

void TForm8::viestilClick() {
  // A message asking for payment to no account: the user decides, told where to fill it in.
  const bool asks_account =
      lower_cp1252(joined(message_template().lines)).find("%tn%") != std::string::npos;
  // The template is lowered before the search, so "%TN%" counts too. Declining opens the message
  // formatting panel instead of copying.
  if (asks_account && is_empty(Edit5.text) &&
      app().dialogs().message(
          "Tilinumero on tyhj\xe4, joten viestiin ei tule tilinumeroa.\r\n\r\n"
          "Tilinumeron voi kirjoittaa kohtaan \"Tilinumero:\" (\"Viestien muotoilu\").\r\n\r\n"
          "Kopioidaanko viesti silti?",
          DialogButtons::YesNo) != DialogResult::Yes) {
    viestinmuotoiluClick();
    return;
  }
  app().clipboard().set_text(compose_message());
}

// Copies the selected row's buyer address, each line ending with CR LF.
void TForm8::osoitelClick() {
  const int m = master_of(selected_row());
  std::string out;
  for (const std::string& line : address_lines(contact_fields(m > 0 ? sg.cell(Ostaja, m) : "")))
    out += line + "\r\n";
  app().clipboard().set_text(out);
}

// The print panel and the formatting panel are shown one at a time; each click hides the other.
void TForm8::TulostusClick() {
  refresh_chooser();
  tallennus.visible = true;
  XiPanel4.visible = false;
}

// "Sulje"
void TForm8::XiButton10Click() { tallennus.visible = false; }

void TForm8::sg4MouseDown(int col, int row) {
  // Only chooser cells within 4 columns by 3 rows that have a caption toggle.
  if (col < 0 || col > 3 || row < 0 || row > 2 || sg4.cell(col, row).empty()) return;
  // Entries are indexed row * 4 + col, so column 2 of row 1 is entry 6.
  const std::size_t i = static_cast<std::size_t>(row * 4 + col);
  column_choice[i] = !column_choice[i];
}

CellStyle TForm8::sg4DrawCell(int col, int row) const {
  CellStyle s;
  s.text = sg4.cell(col, row);
  // Odd rows get the tinted background; chosen columns are drawn bold green and the others red.
  s.background = row % 2 == 1 ? rgb(0xEC, 0xF4, 0xFF) : rgb(0xFE, 0xFE, 0xFE);
  const bool on = column_choice[static_cast<std::size_t>(row * 4 + col)];
  s.font_color = on ? clGreen : clRed;
  s.bold = on;
  return s;
}

// Chosen columns are copied in chooser order into consecutive columns of out. A caption matches
// the first sg2 column whose header equals it.
std::string TForm8::print_list_html() {
  Grid out(Count, sg2.row_count());
  int used = 0;
  for (int i = 0; i < 12; ++i) {
    const std::string& caption = sg4.cell(i % 4, i / 4);
    if (caption.empty() || !column_choice[static_cast<std::size_t>(i)]) continue;
    for (int c = 0; c < Count; ++c) {
      if (sg2.cell(c, 0) != caption) continue;
      for (int r = 0; r < sg2.row_count(); ++r)
        out.set_cell(used, r, r == 0 ? caption : html_cell(sg2.cell(c, r)));
      ++used;
      break;
    }
  }
  // Cut to the used columns, but one column is kept when nothing was chosen.
  out.set_col_count(std::max(used, 1));
  return CreateHTML(out);
}

// "Tulosta lista"
void TForm8::XiButton1Click() { app().form6().tulosta(print_list_html(), 8); }

std::vector<std::string> TForm8::contacts_of_view() const {
  std::vector<std::string> out;
  // One buyer cell per view row whose master row has an item number, so a buyer with several rows
  // appears once per row.
  for (int r = 1; r < sg2.row_count(); ++r) {
    const int m = master_of(r);
    if (m > 0 && !sg.cell(Kohde, m).empty()) out.push_back(sg.cell(Ostaja, m));
  }
  return out;
}

std::string TForm8::buyer_labels() { return buyer_labels_html(contacts_of_view()); }

std::string TForm8::sender_labels() { return sender_labels_html(omaosoite.lines); }

// "Tulosta ostajien osoitelaput"
void TForm8::XiButton6Click() {
  TForm6& preview = app().form6();
  preview.tulosta(buyer_labels(), 8);
  preview.XiButton7.enabled = true;
}

// "Tulosta lähettäjä osoitelappuja"
void TForm8::XiButton4Click() { app().form6().tulosta(sender_labels(), 8); }
