/*
 * Implements the listing editor window. It sets up captions and defaults, marks fields red as they
 * are left, validates the whole form, and writes the fields into a queue grid row, or hands the
 * save to the closed- or open-listings window when one of them is editing a row. Helpers in the
 * anonymous namespace compare the buy-now price with start price plus increase on exact decimal
 * texts instead of doubles. The window also runs a notice panel timed by Timer1, keeps picture
 * slot counters, and edits the description through a stored selection and the clipboard. FormClose
 * cancels transfers and scans and re-enables whichever window opened the editor.
 */
#include "editor/tform2.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "app/app.h"
#include "editor/category_list.h"
#include "editor/tform3.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "pictures/tform4.h"
#include "queue/start_time.h"
#include "queue/tform1.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// The vat value the form starts with, and the one an out-of-range vat is reset to on saving.
constexpr const char* default_vat = "24";

void set_caption(Label& l, const char* text) { l.caption = text; }
// Hidden boxes get an empty caption and visible = false.
void set_caption(CheckBox& c, const char* text, bool visible = true) {
  c.caption = text;
  c.visible = visible;
}
void replace_first_comma(Edit& e) {
  // Only the first comma becomes a dot: "1,5" becomes "1.5", but a second comma stays.
  if (auto p = e.text.find(','); p != std::string::npos) e.text[p] = '.';
}
// Red marks a bad value; black restores the field.
void mark(Edit& e, bool bad) { e.font_color = bad ? clRed : clBlack; }
const char* flag(bool on) { return on ? "1" : "0"; }

// The runtime's plain conversion: "." as the separator and nothing else around the number.
bool plain_decimal(const std::string& text, double& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  while (b < e && *b == ' ') ++b;
  while (e > b && e[-1] == ' ') --e;
  // from_chars does not accept a leading "+", so it is skipped here. A "-" is left for from_chars.
  if (b < e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, value);
  // Spaces are trimmed, but the rest must be the whole number: "1.5x" and "1,5" both fail.
  return b < e && ec == std::errc() && p == e;
}
// A non-negative decimal text held exactly: value = digits × 10^exp.
struct ExactDecimal {
  std::string digits;  // no leading zeros; empty for zero
  int exp = 0;
};

// The same texts plain_decimal takes, held exactly; false for what is no finite decimal
// (inf, nan, absurd exponents) and for negative values other than zero.
bool exact_decimal(const std::string& text, ExactDecimal& d) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  bool negative = false;
  // The sign is recorded, not rejected yet, so that "-0" can still pass as zero below.
  if (b < e && (text[b] == '+' || text[b] == '-')) negative = text[b++] == '-';
  std::string digits;
  int exp = 0;
  bool any = false, dot = false;
  // Digits after the dot lower the exponent, so "12.34" gives digits "1234" and exp -2. A second
  // dot stops the loop, and the b != e check then rejects the text.
  for (; b < e; ++b) {
    const char c = text[b];
    if (c >= '0' && c <= '9') {
      digits += c;
      if (dot) --exp;
      any = true;
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      break;
    }
  }
  if (!any) return false;
  // An exponent needs at least one digit: "1e" and "1e+" fail.
  if (b < e && (text[b] == 'e' || text[b] == 'E')) {
    ++b;
    bool down = false;
    if (b < e && (text[b] == '+' || text[b] == '-')) down = text[b++] == '-';
    long power = 0;
    bool power_digits = false;
    for (; b < e && text[b] >= '0' && text[b] <= '9'; ++b) {
      // The power saturates at 100000, so a long exponent cannot overflow. The range check below
      // rejects such values anyway.
      power = std::min(power * 10 + (text[b] - '0'), 100000L);
      power_digits = true;
    }
    if (!power_digits) return false;
    exp += static_cast<int>(down ? -power : power);
  }
  if (b != e) return false;
  // Leading zeros are removed: "007.50" gives "750" with exp -2. Trailing zeros stay, and the
  // scaling in sum_exceeds evens them out.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  // A negative sign is allowed only on zero, for example "-0.0".
  if (negative && !digits.empty()) return false;
  if (digits.empty()) exp = 0;
  // Bounding the exponent bounds the zeros appended when sum_exceeds scales the three values.
  if (exp > 400 || exp < -400) return false;
  d = {digits, exp};
  return true;
}

// Whole-number digit texts, compared and added.
int compare_digits(std::string a, std::string b) {
  a.erase(0, std::min(a.find_first_not_of('0'), a.size()));
  b.erase(0, std::min(b.find_first_not_of('0'), b.size()));
  // Once leading zeros are gone, the longer text is the larger number. Texts of equal length
  // compare as strings because they hold only digits.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

std::string add_digits(const std::string& a, const std::string& b) {
  std::string out;
  int carry = 0;
  // Adds from the last digit up, and runs one more round while a carry is left: "95" + "7" gives
  // "102".
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int sum = carry;
    if (i < a.size()) sum += a[a.size() - 1 - i] - '0';
    if (i < b.size()) sum += b[b.size() - 1 - i] - '0';
    out += static_cast<char>('0' + sum % 10);
    carry = sum / 10;
  }
  return {out.rbegin(), out.rend()};
}

// start + increase > buy-now, exactly as the decimals are written.
bool sum_exceeds(const ExactDecimal& start, const ExactDecimal& increase,
                 const ExactDecimal& buy_now) {
  // All three values are brought to the smallest exponent by appending zeros, which makes them
  // whole numbers on one scale. For start 10, increase 1 and buy-now 10.996 (exp -3): 10000 + 1000
  // = 11000 > 10996, so the sum exceeds.
  const int low = std::min({start.exp, increase.exp, buy_now.exp});
  auto scaled = [low](const ExactDecimal& d) {
    return d.digits + std::string(static_cast<std::size_t>(d.exp - low), '0');
  };
  return compare_digits(add_digits(scaled(start), scaled(increase)), scaled(buy_now)) > 0;
}
}  // namespace

TForm2::TForm2(App& app) : Form(app) {
  caption = "Uusi kohde";
  // The built-in list is read once, when the window is created.
  osastolista.lines = load_category_list();
  osastolista.visible = false;
  init_controls();
  // "Lataapohja:" lives in this window's check box.
  lp.checked = app.settings.editor.lp;
  // The box state is copied into the settings whenever the settings are saved, not when the box is
  // clicked.
  app.settings.on_save([this](SettingsStore& s) { s.editor.lp = lp.checked; });
  app.note_created("TForm2");
}

void TForm2::init_controls() {
  set_caption(Title_label, "Kohteen nimi");
  set_caption(Quantity_label, "Myyntierien m\xe4\xe4r\xe4");
  set_caption(categorytext_label, "Osasto");
  set_caption(Opendays_label, "Aukiolo");
  set_caption(description_label, "Kuvaus");
  set_caption(Startprice_label, "L\xe4ht\xf6hinta");
  set_caption(Increase_label, "Minimikorotus");
  set_caption(price_label, "Osta heti");
  set_caption(Classification_label, "Kunto");
  set_caption(zipcode_label, "Posti nro");
  set_caption(Deliveryprice_label, "Toimituskulut");
  set_caption(deliveryterms_label, "Toimitusehdot");
  set_caption(paymentterms_label, "Maksuehdot");
  set_caption(Buystyle_label, "Maksutapa");
  set_caption(Deliverystyle_label, "Toimitustapa");
  set_caption(Minfbvalue_label, "Minimipalaute");
  set_caption(alv_label, "Alv");

  Title.max_length = 60;
  Sellstyle.items = {"Huutokauppa", "Tarjoa tai osta heti", "Osta heti"};
  // Index 0 of Sellstyle is the auction, the case SellstyleClick treats first.
  Sellstyle.item_index = 0;
  Quantity.text = "1";
  Quantity.max_length = 4;
  categorytext.text = "Valitse";
  categorytext.read_only = true;
  category.read_only = true;
  Opendays.text = "3";
  Opendays.max_length = 8;
  Classification.items = {"Ei m\xe4\xe4ritelty", "Uusi",  "Uuden veroinen", "Hyv\xe4",
                          "Tyydytt\xe4v\xe4",    "Heikko"};
  // Index 0 of the condition list counts as no condition: tarkistakentat rejects it.
  Classification.item_index = 0;
  set_caption(islocationabroad, "Sijaitsee ulkomailla");
  zipcode.max_length = 5;
  deliveryterms.max_length = 1500;
  paymentterms.max_length = 1000;
  set_caption(Buystyle1, "Tilisiirto");
  // Payment boxes 2, 4 and 5 are hidden, but they are still saved as flags in the grid's
  // six-character column.
  set_caption(Buystyle2, "", false);
  set_caption(Buystyle3, "K\xe4teinen");
  set_caption(Buystyle4, "", false);
  set_caption(Buystyle5, "", false);
  set_caption(Buystyle6, "Mobile pay");
  set_caption(Deliverystyle1, "Toimitus");
  set_caption(Deliverystyle2, "", false);
  set_caption(Deliverystyle3, "Nouto");
  set_caption(Deliverystyle4, "", false);
  set_caption(Deliverystyle5, "", false);
  Minfbvalue.text = "0";
  set_caption(Useauth, "Vaadi tunnistautumista");
  set_caption(hintaehdotus, "Hintaehdotukset");
  hintaehdotus.checked = true;
  alv.text = default_vat;
  set_caption(marginaltax, "Marginaalivero");

  XiPanel3.caption = "Ei kuvaa";
  Kuvatieto.caption = "Kuva 0/0";
  Valitsekuva = make_button("Lis\xe4\xe4 kuva");
  seuraavakuva = make_button("Lis\xe4\xe4 seuraava", false);
  tyhjennakuva = make_button("Poista kuva");
  taakse = make_button("<", false);
  eteen = make_button(">", false);
  tw = make_button("Skanneri");
  init_scanner_controls();
  init_host_progress();

  XiButton4 = make_button("Lis\xe4\xe4 kohde listaan");
  XiButton5 = make_button("Lopeta kohteiden luominen");
  XiButton8 = make_button("Tyhjenn\xe4 lomake");
  XiButton2 = make_button("Avaa ilmoituspohja");
  XiButton3 = make_button("Tallenna ilmoituspohjaksi");
  XiButton6 = make_button("Hae tiedot kohteesta");
  XiButton7 = make_button("Esikatsele");
  XiButton1 = make_button("Muokkaa editorissa");
  ListBox1.visible = false;
  vakiop1.caption =
      "Yht\xe4\xe4n valmista\r\npohjaa ei l\xf6ytynyt.\r\n\r\nLuo uusi kohde ja\r\ntallenna "
      "pohjaksi.";
  Label23.caption = "Lis\xe4\xe4 k\xe4vij\xe4laskuri";

  paneeli.visible = false;
  // The timer runs only while a notice is shown; naytapaneeli starts it.
  Timer1.enabled = false;
  Timer1.interval_ms = 1000;

  Kopioi1 = make_item("Kopioi");
  Leikkaa1 = make_item("Leikkaa");
  Liita1 = make_item("Liit\xe4");
  aijaa1 = make_item("aijaa");
  ai1 = make_item("200px (suurenee klikkaamalla)");
  imgur1 = make_item("imgur");
  ih0 = make_item("Pienikuva 150px");
  ih1 = make_item("Suurikuva 600px");
  tuvorakuva1 = make_item("tuvorakuva");
  hk1 = make_item("Pienikuva (120px)");
  hk2 = make_item("Suurikuva (600px)");
  tunnukset = make_item("Tunnus ja salasana");
  Omakotisivu1 = make_item("Oma kotisivu");
  os0 = make_item("150 x 150 (suurenee klikkaamalla)");
  os1 = make_item("Leveys 600 (suurenee klikkaamalla)");
  Muutkohteet1 = make_item("Lis\xe4\xe4 muut kohteet linkki");
  Muutkohteetosastossa1 = make_item("Muut kohteet t\xe4ss\xe4 osastossa");
  Kavijalaskuri1 = make_item("Lis\xe4\xe4 k\xe4vij\xe4laskuri");
}

// ---- leaving fields ----

void TForm2::numeric_enter(Edit& field) { field.font_color = clBlack; }

void TForm2::QuantityExit() {
  // A quantity above one is accepted only with buy now; otherwise n is set to -1 so the field is
  // marked. Zero, negative and non-numeric texts are marked too.
  int n = kokonaisluvuksi(Quantity.text);
  if (n > 1 && !buy_now()) n = -1;
  mark(Quantity, n <= 0);
}

void TForm2::OpendaysExit() {
  // A value above max_open_days_basic needs both buy now and tuvoraplus_checked. Anything outside
  // min_open_days..max_open_days is always red.
  replace_first_comma(Opendays);
  const double d = desimaaliluvuksi(Opendays.text);
  mark(Opendays, d < min_open_days || d > max_open_days ||
                     (d > max_open_days_basic && !tuvoraplus_checked(app())) ||
                     (d > max_open_days_basic && !buy_now()));
}

void TForm2::StartpriceExit() {
  replace_first_comma(Startprice);
  mark(Startprice, desimaaliluvuksi(Startprice.text) < 0);
}

void TForm2::priceExit() {
  replace_first_comma(price);
  mark(price, desimaaliluvuksi(price.text) < 0);
}

void TForm2::DeliverypriceExit() {
  replace_first_comma(Deliveryprice);
  mark(Deliveryprice, desimaaliluvuksi(Deliveryprice.text) < 0);
}

void TForm2::IncreaseExit() {
  replace_first_comma(Increase);
  // The minimum increase must be at least 0.01, unlike the prices, which only need to be
  // non-negative.
  mark(Increase, desimaaliluvuksi(Increase.text) < 0.01);
}

void TForm2::MinfbvalueExit() {
  // An empty minimum feedback stays black. Only a non-empty text that kokonaisluvuksi cannot read
  // as a non-negative number is red.
  mark(Minfbvalue, kokonaisluvuksi(Minfbvalue.text) < 0 && !Minfbvalue.text.empty());
}

void TForm2::alvExit() {
  replace_first_comma(alv);
  const double v = desimaaliluvuksi(alv.text);
  mark(alv, v < 0 || v > 100);
}

void TForm2::zipcodeExit() {
  zipcode.font_color = clBlack;
  if (zipcode.text.empty()) return;
  // Typing "null" in any letter case clears the zip code and switches the listing to abroad, which
  // also disables the field.
  if (lower_cp1252(zipcode.text) == "null") {
    zipcode.text.clear();
    islocationabroad.checked = true;
    islocationabroadClick();
    return;
  }
  // Exactly five digits, and not all zeros.
  bool bad = zipcode.text.size() != 5 || zipcode.text == "00000";
  for (char c : zipcode.text)
    if (c < '0' || c > '9') bad = true;
  mark(zipcode, bad);
}

// Picking the picture of the same name from the picture window's file list comes with
// that window.
void TForm2::TitleExit() {
  // A file of the picture window's list named as the title becomes the next picture.
  app().form4().select_title(Title.text);
}

void TForm2::SellstyleClick() {
  // 0 is the auction: quantity is fixed at 1, the buy-now price is off and price offers are
  // unticked. 1 uses both prices with quantity 1 and a red box. 2 is buy now only, with the
  // quantity open.
  switch (Sellstyle.item_index) {
    case 0:
      Quantity.text = "1";
      Quantity.enabled = Quantity_label.enabled = false;
      price.enabled = false;
      Startprice.enabled = Increase.enabled = true;
      Sellstyle.color = clWhite;
      hintaehdotus.checked = false;
      break;
    case 1:
      Quantity.text = "1";
      Quantity.enabled = Quantity_label.enabled = false;
      price.enabled = Startprice.enabled = Increase.enabled = true;
      Sellstyle.color = clRed;
      break;
    case 2:
      Quantity.enabled = Quantity_label.enabled = true;
      price.enabled = true;
      Startprice.enabled = Increase.enabled = false;
      Sellstyle.color = clWhite;
      break;
    default:
      break;
  }
  // Re-checks the quantity under the new method and reapplies the abroad state to the zip field.
  QuantityExit();
  islocationabroadClick();
}

// The allowed open days depend on the method, so leaving the method box re-checks them.
void TForm2::SellstyleExit() { OpendaysExit(); }

void TForm2::islocationabroadClick() {
  zipcode.enabled = zipcode_label.enabled = !islocationabroad.checked;
  if (islocationabroad.checked) zipcode.text.clear();
}

// Each activation reapplies the enabling of the current sale method to the fields.
void TForm2::FormActivate() { SellstyleClick(); }

void TForm2::kenttienmuutos() {
  struct Check {
    Edit* field;
    void (TForm2::*exit)();
  };
  // Each field with text gets its leave check again, in this order. Empty fields keep their
  // colour.
  const Check checks[] = {
      {&zipcode, &TForm2::zipcodeExit},
      {&alv, &TForm2::alvExit},
      {&Minfbvalue, &TForm2::MinfbvalueExit},
      {&price, &TForm2::priceExit},
      {&Increase, &TForm2::IncreaseExit},
      {&Startprice, &TForm2::StartpriceExit},
      {&Deliveryprice, &TForm2::DeliverypriceExit},
      {&Opendays, &TForm2::OpendaysExit},
      {&Quantity, &TForm2::QuantityExit},
  };
  for (const Check& c : checks)
    if (!c.field->text.empty()) (this->*c.exit)();
}

// ---- validation and saving ----

bool TForm2::fail(const std::string& message) {
  // Returns false so that each check can end validation with a single return fail(...).
  app().dialogs().show_message(message);
  return false;
}

bool TForm2::tarkistakentat() {
  const int style = Sellstyle.item_index;
  const double start = desimaaliluvuksi(Startprice.text);
  const double increase = desimaaliluvuksi(Increase.text);
  const double buy_now_price = desimaaliluvuksi(price.text);
  const std::string price_question = "L\xe4ht\xf6hinta?";

  // Checks stop at the first failure, so the user sees one message at a time, in this order.
  if (Classification.item_index <= 0) return fail("Kuntoluokitus on pakollinen!");
  const int quantity = kokonaisluvuksi(Quantity.text);
  if (quantity < 1) return fail("Myyntierien m\xe4\xe4r\xe4?");
  if (quantity >= 2 && !buy_now())
    return fail("Jos myyntier\xe4 >1, niin valitse pelkk\xe4 ostaheti!");
  // A vat out of 0..100 and an unreadable minimum feedback are corrected silently rather than
  // failing.
  if (const double v = desimaaliluvuksi(alv.text); v < 0 || v > 100) alv.text = default_vat;
  if (kokonaisluvuksi(Minfbvalue.text) < 0) Minfbvalue.text.clear();
  if (style == 0) {
    if (increase < 0.01) return fail("Minimikorotus?");
    if (start < 0) return fail(price_question);
  }
  if (style == 1) {
    if (increase < 0.01) return fail("Minimikorotus?");
    if (start < 0) return fail(price_question);
    if (buy_now_price < 0) return fail("Osta heti?");
    ExactDecimal s, i, p;
    const std::tuple<const std::string*, ExactDecimal*, const char*> fields[] = {
        {&Startprice.text, &s, "L\xe4ht\xf6hinta?"},
        {&Increase.text, &i, "Minimikorotus?"},
        {&price.text, &p, "Osta heti?"}};
    // Each text must pass both the plain conversion and the exact reading. "inf" passes from_chars
    // but not exact_decimal.
    for (auto [text, value, question] : fields) {
      double ignored = 0;
      if (!plain_decimal(*text, ignored) || !exact_decimal(*text, *value)) return fail(question);
    }
    // Compared as the decimals are written: 0.1 + 0.2 is exactly 0.3, and 10 + 1 is more
    // than 10.996, whatever binary fractions would make of them.
    if (sum_exceeds(s, i, p))
      return fail("Ostaheti hinta oltava v\xe4hint\xe4\xe4n l\xe4ht\xf6hinta + minimikorotus!");
  }
  if (style == 2 && buy_now_price < 0) return fail("Osta heti?");
  if (Title.text.empty()) return fail("Otsikko?");
  if (!islocationabroad.checked) {
    if (zipcode.text.size() != 5 || zipcode.text == "00000")
      return fail("Postinumero on pakollinen ja tulee olla 5 merkki\xe4 pitk\xe4!");
    for (char c : zipcode.text)
      if (c < '0' || c > '9') return fail("Virheellinen postinumero!");
  }
  if (category.text.empty()) return fail("Osasto?");
  const double days = desimaaliluvuksi(Opendays.text);
  // The same limits as OpendaysExit, but here they block saving instead of only colouring the
  // field.
  if (days < min_open_days || days > max_open_days || (days > max_open_days_basic && !buy_now()) ||
      (days > max_open_days_basic && !tuvoraplus_checked(app())))
    return fail("Aukioloaika?");
  // The description must still hold text once its HTML is stripped, so "<br>" alone fails.
  if (is_empty(StripHTML(description.text()))) return fail("Kuvauksessa oltava teksti\xe4!");
  const CheckBox* pay[] = {&Buystyle1, &Buystyle2, &Buystyle3, &Buystyle4, &Buystyle5, &Buystyle6};
  bool any = false;
  for (const CheckBox* b : pay) any = any || b->checked;
  if (!any) return fail("Valitse ainakin yksi maksutapa!");
  const CheckBox* delivery[] = {&Deliverystyle1, &Deliverystyle2, &Deliverystyle3, &Deliverystyle4,
                                &Deliverystyle5};
  any = false;
  for (const CheckBox* b : delivery) any = any || b->checked;
  if (!any) return fail("Valitse ainakin yksi toimitustapa!");
  if (!Deliveryprice.text.empty() && desimaaliluvuksi(Deliveryprice.text) < 0)
    return fail("Toimituskulut?");
  // Double quotes are removed from the image text.
  std::erase(image.text, '"');
  return true;
}

// "Lisää kohde listaan"
void TForm2::XiButton4Click() {
  // Nothing is saved while a transfer is running.
  if (transfer_running()) return;
  if (!tarkistakentat()) return;
  // When the closed- or open-listings window is editing a row, the save goes to that window
  // instead of the queue.
  if (app().form5().muokattava_rivi > 0) {
    app().form5().sulkeutuneenmuokkaus();
    return;
  }
  if (app().form9().edited_row > 0) {
    app().form9().avoimenmuokkaus();
    return;
  }
  for (Control* c :
       std::initializer_list<Control*>{&Valitsekuva, &tw, &seuraavakuva, &tyhjennakuva, &image})
    c->enabled = true;
  // Saving into a closed or an open listing comes with those windows.
  TForm1& main = app().form1();
  Grid& sg = main.sg;
  if (main.run_active) {
    app().dialogs().show_message(save_during_run);
    return;
  }
  main.list_modified = true;

  // A valid edited_queue_row is overwritten in place and keeps its selection mark. Otherwise a new
  // row is used and marked "x": the last row is reused when its title is empty, or one more row is
  // added.
  int row = main.edited_queue_row;
  std::string selection;
  if (row >= 1 && row < sg.row_count()) {
    selection = sg.cell(col::Valitse, row);
  } else {
    row = 0;
    main.jarjestys.item_index = 0;
    if (!sg.cell(col::Title, sg.row_count() - 1).empty()) sg.set_row_count(sg.row_count() + 1);
    const int last = sg.row_count() - 1;
    // Every cell of the new row is cleared, so nothing remains in a reused row.
    for (int c = 0; c < sg.col_count(); ++c) sg.set_cell(c, last, "");
    selection = "x";
  }
  const int r = row >= 1 ? row : sg.row_count() - 1;

  // Values the chosen method does not use are cleared before saving: an auction row gets no
  // buy-now price, and a buy-now row no start price or increase.
  switch (Sellstyle.item_index) {
    case 0:
      price.text.clear();
      Quantity.text = "1";
      break;
    case 1:
      Quantity.text = "1";
      break;
    case 2:
      Startprice.text.clear();
      Increase.text.clear();
      break;
    default:
      break;
  }

  auto flags = [](std::initializer_list<const CheckBox*> boxes) {
    std::string s;
    for (const CheckBox* b : boxes) s += flag(b->checked);
    return s;
  };
  sg.set_cell(col::Kpl, r, Quantity.text);
  // Stored 1-based, the same as a template's "Sellstyle:" value.
  sg.set_cell(col::Tyyli, r, std::to_string(Sellstyle.item_index + 1));
  sg.set_cell(col::Title, r, Title.text);
  sg.set_cell(col::Osasto, r, categorytext.text);
  sg.set_cell(col::OsastonId, r, category.text);
  sg.set_cell(col::Aukioloaika, r, Opendays.text);
  sg.set_cell(col::Kuvaus, r, description.text());
  sg.set_cell(col::Postinumero, r, zipcode.text);
  sg.set_cell(col::Lahtohinta, r, Startprice.text);
  sg.set_cell(col::Korotus, r, Increase.text);
  sg.set_cell(col::OstaHeti, r, price.text);
  sg.set_cell(col::Kulut, r, Deliveryprice.text);
  sg.set_cell(col::Toimitusehdot, r, deliveryterms.text());
  sg.set_cell(col::Maksuehdot, r, paymentterms.text());
  sg.set_cell(col::Kunto, r, std::to_string(Classification.item_index));
  // One "1" or "0" per box: boxes 1, 3 and 6 ticked give "101001".
  sg.set_cell(col::Maksutavat, r,
              flags({&Buystyle1, &Buystyle2, &Buystyle3, &Buystyle4, &Buystyle5, &Buystyle6}));
  sg.set_cell(
      col::Toimitustavat, r,
      flags({&Deliverystyle1, &Deliverystyle2, &Deliverystyle3, &Deliverystyle4, &Deliverystyle5}));
  sg.set_cell(col::Minimifb, r, Minfbvalue.text);
  sg.set_cell(col::Useauth, r, flag(Useauth.checked));
  sg.set_cell(col::Hintaehdotus, r, flag(hintaehdotus.checked));
  sg.set_cell(col::Ulkomaat, r, flag(islocationabroad.checked));
  sg.set_cell(col::Image, r, merge_slots(picture_files));
  sg.set_cell(col::Imageurl, r, merge_slots(picture_urls));
  sg.set_cell(col::Valitse, r, selection == "x" ? "x" : "");
  // A row created but not confirmed published keeps "Virhe!" and its new number, so the
  // next run asks the marketplace about that listing before publishing again.
  if (!(row >= 1 && sg.cell(col::Tila, r) == "Virhe!" && !sg.cell(col::UusiId, r).empty()))
    sg.set_cell(col::Tila, r, "");
  sg.set_cell(col::Alv, r, alv.text);
  sg.set_cell(col::Marginaalivero, r, marginaltax.checked ? "1" : "");

  // The picture slots, the image field and the preview are emptied once their values are in the
  // row.
  tyhjenna_kuva();
  image.text.clear();
  clear_preview();

  // Saving an existing row closes the editor. A new row leaves the editor open with the title
  // cleared and a notice for three seconds.
  if (row >= 1) {
    Close();
    return;
  }
  XiPanel3.caption = "Ei kuvaa";
  Title.text.clear();
  naytapaneeli("Kohde lis\xe4tty listaan", 3);
  // With lp ticked, the selected template is loaded again for the next listing.
  if (lp.checked) reload_selected_template();
}

// "Lopeta kohteiden luominen"
void TForm2::XiButton5Click() { Close(); }

// "Tyhjennä lomake"
void TForm2::XiButton8Click() {
  if (transfer_running()) return;
  tyhjenna_lomake_kokonaan();
}

void TForm2::FormClose() {
  // A download or an upload under way stops; its result belongs to no listing now.
  if (transfer_running()) {
    // transfer_cancelled_ marks the result to be dropped, and stop_flag asks the running transfer
    // to stop.
    transfer_cancelled_ = true;
    app().stop_flag = true;
  }
  XiPanel3.caption = "Ei kuvaa";
  for (Control* c :
       std::initializer_list<Control*>{&Valitsekuva, &tw, &seuraavakuva, &tyhjennakuva, &image})
    c->enabled = true;
  // A scan under way stops, and its dialog goes with the editor.
  if (scanning) scan_cancel_ = true;
  skannaus.visible = false;
  // Closed and open listings being edited come with their windows.
  if (app().form5().muokattava_rivi > 0)
    app().form5().editor_closed();
  else if (app().form9().edited_row > 0)
    app().form9().editor_closed();
  else
    app().form1().enabled = true;
}

void TForm2::tyhjennalomake() {
  Title.text.clear();
  Sellstyle.item_index = 0;
  categorytext.text = "Valitse";
  description.lines.clear();
  deliveryterms.lines.clear();
  paymentterms.lines.clear();
  Quantity.text = "1";
  category.text.clear();
  Opendays.text = "3";
  zipcode.text.clear();
  islocationabroad.checked = false;
  Startprice.text.clear();
  price.text.clear();
  Increase.text.clear();
  Deliveryprice.text.clear();
  for (CheckBox* b :
       {&Buystyle1, &Buystyle2, &Buystyle3, &Buystyle4, &Buystyle5, &Buystyle6, &Deliverystyle1,
        &Deliverystyle2, &Deliverystyle3, &Deliverystyle4, &Deliverystyle5})
    b->checked = false;
  alv.text = default_vat;
  marginaltax.checked = false;
  Useauth.checked = false;
  hintaehdotus.checked = true;
  Minfbvalue.text.clear();
  Classification.item_index = 0;
  // Pictures and the image text are kept. The preview goes only when there is no image text;
  // tyhjenna_lomake_kokonaan clears all of them.
  if (image.text.empty()) clear_preview();
}

void TForm2::tyhjenna_lomake_kokonaan() {
  tyhjennalomake();
  image.text.clear();
  clear_preview();
  tyhjenna_kuva();
}

void TForm2::tyhjenna_kuva() {
  picture_files = {};
  picture_urls = {};
  current_picture = 0;
  picture_count = 0;
  eteen.enabled = taakse.enabled = false;
  Kuvatieto.caption = "Kuva 0/0";
  XiPanel3.caption = "Ei kuvaa";
}

void TForm2::tarkistapainikkeet() {
  // current_picture is 1-based, and 0 means none. Forward is enabled below the count, back from 2
  // on: with 3 pictures at number 1, only forward is enabled.
  eteen.enabled = current_picture < picture_count;
  taakse.enabled = current_picture >= 2;
  Kuvatieto.caption =
      "Kuva " + std::to_string(current_picture) + "/" + std::to_string(picture_count);
}

// ---- notice panel ----

void TForm2::naytapaneeli(const std::string& text, int seconds) {
  paneeli.caption = text;
  paneeli.visible = true;
  // countdown is in timer ticks, and Timer1's interval of 1000 ms makes them seconds.
  countdown = seconds;
  Timer1.enabled = true;
}

void TForm2::Timer1Timer() {
  // Each tick lowers the count. When it reaches zero the panel hides and the timer stops, so a
  // count of 3 hides the panel on the third tick.
  if (countdown > 0) --countdown;
  if (countdown < 1 && paneeli.visible) {
    paneeli.visible = false;
    Timer1.enabled = false;
  }
}

// ---- description ----

void TForm2::replace_description_selection(const std::string& text) {
  std::string all = description.text();
  const int size = static_cast<int>(all.size());
  // The stored selection is clamped to the current text, which may have changed since the
  // selection was recorded. The caret ends up after the inserted text.
  const int start = std::clamp(description_sel_start, 0, size);
  const int length = std::clamp(description_sel_length, 0, size - start);
  all.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), text);
  description.set_text(all);
  description_sel_start = start + static_cast<int>(text.size());
  description_sel_length = 0;
}

void TForm2::insert_into_description(const std::string& text) {
  // The text passes through the clipboard, and the previous clipboard text is put back afterwards.
  Clipboard& clipboard = app().clipboard();
  const std::string kept = clipboard.text();
  clipboard.set_text(text);
  replace_description_selection(clipboard.text());
  clipboard.set_text(kept);
}

void TForm2::ensure_html_breaks() { description.set_text(with_html_breaks(description.text())); }

void TForm2::MuutkohteetClick(bool in_category) {
  App& a = app();
  TForm1& main = a.form1();
  // Without a user id no link can be built, so the user is told and nothing is inserted.
  if (main.userid.text.empty()) {
    a.dialogs().show_message(
        "Linkki\xe4 ei voi lis\xe4t\xe4, koska k\xe4ytt\xe4j\xe4tunnus ei ole tiedossa");
    return;
  }
  // The user id is converted to UTF-8 and URL-encoded before main.tunnuksestaid gives the seller
  // part of the link.
  const std::string seller = main.tunnuksestaid(HTTPEncode(cp1252_to_utf8(main.userid.text)));
  insert_into_description(
      muut_kohteet_html(a.deployment().www_base, seller, category.text, in_category));
}

void TForm2::categoryClick() { app().form3().show_chooser(category.text); }

void TForm2::categoryKeyPress(char key) {
  // Enter in the category field opens the chooser, the same as a click.
  if (key == '\r') categoryClick();
}

void TForm2::select_all_description() {
  description_sel_start = 0;
  description_sel_length = static_cast<int>(description.text().size());
}

void TForm2::Kopioi1Click() {
  const std::string all = description.text();
  const int size = static_cast<int>(all.size());
  const int start = std::clamp(description_sel_start, 0, size);
  const int length = std::clamp(description_sel_length, 0, size - start);
  // Copies only a non-empty selection, so an empty one leaves the clipboard as it was.
  if (length > 0) app().clipboard().set_text(all.substr(start, length));
}

void TForm2::Leikkaa1Click() {
  // With no selection, cutting does nothing.
  if (description_sel_length <= 0) return;
  Kopioi1Click();
  replace_description_selection("");
}

void TForm2::Liita1Click() { replace_description_selection(app().clipboard().text()); }

void TForm2::set_new_listing_mode() {
  caption = "Uusi kohde";
  XiButton4.caption = "Lis\xe4\xe4 kohde listaan";
  XiButton5.caption = "Lopeta kohteiden luominen";
}

void TForm2::set_edit_mode() {
  caption = "Kohteen muokkaus";
  XiButton4.caption = "Tallenna muutokset";
  XiButton5.caption = "Poistu tallentamatta";
}

// ---- free routines ----

std::string lisaa_desimaalit(const std::string& text) {
  // ".5" becomes "0.5" and then "0.50"; "12" becomes "12.00"; "1.25" and "1.234" stay as they are.
  // An empty text stays empty.
  if (text.empty()) return text;
  std::string s = text;
  if (s[0] == '.') s = "0" + s;
  if (s.find('.') == std::string::npos) s += ".00";
  if (s.size() >= 2 && s[s.size() - 2] == '.') s += "0";
  return s;
}

std::string with_html_breaks(const std::string& description) {
  if (description.empty()) return description;
  const std::string lower = lower_cp1252(description);
  // A description that already holds "<br>" or "<p>" in any case is treated as HTML and left
  // alone.
  if (lower.find("<br>") != std::string::npos || lower.find("<p>") != std::string::npos)
    return description;
  std::string out;
  for (char c : description) {
    // "<br>" is placed before each CR, and the break itself stays: "a\r\nb" gives "a<br>\r\nb".
    if (c == '\r') out += "<br>";
    out += c;
  }
  return out;
}

std::string muut_kohteet_html(const std::string& www_base, const std::string& seller_number,
                              const std::string& category_id, bool in_category) {
  std::string part, word;
  // The category part and its word are added only when asked for and when the id is known;
  // otherwise the link has no category part.
  if (in_category && !category_id.empty()) {
    part = "/category/" + category_id;
    word = " osastossa";
  }
  return "<P>Muut kohteeni" + word +
         " n\xe4"
         "et <a href=\"" +
         www_base + "hakutulos/sellernro/" + seller_number + part +
         "\"><FONT COLOR=\"BLUE\">t\xe4st\xe4 linkist\xe4!</FONT></a></P>";
}
