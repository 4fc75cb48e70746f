// The listing editor's preview, its HTML editor and the visitor counter.
#include <algorithm>

#include "app/app.h"
#include "app/tform7.h"
#include "editor/tform2.h"
#include "html/description_html.h"
#include "html/tform6.h"
#include "html/visitor_counter.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// Terms written as plain text get an HTML break before each line end.
std::string terms_html(const std::string& text) {
  // Empty text is returned unchanged.
  if (text.empty()) return text;
  const std::string lower = lower_cp1252(text);
  // Any "<br" or "br>" marks the text as already HTML, so it is returned as written.
  if (lower.find("<br") != std::string::npos || lower.find("br>") != std::string::npos) return text;
  std::string out;
  for (char c : text) {
    // The break goes before each carriage return: "a\r\nb" becomes "a<br>\r\nb".
    if (c == '\r') out += "<br>";
    out += c;
  }
  return out;
}

// The file's URL is escaped for the attribute, and the width is put in as given.
std::string picture_tag(const std::string& file, const char* width) {
  return "<IMG SRC=\"" + html_escape(file_url(file)) + "\" WIDTH=\"" + width + "\">";
}

std::string url_host(const std::string& url) {
  const std::size_t p = url.find("://");
  if (p == std::string::npos) return {};
  const std::size_t end = url.find('/', p + 3);
  return url.substr(p + 3, end == std::string::npos ? std::string::npos : end - p - 3);
}
}  // namespace

// Fills `pictures` with the files found and returns the preview template with its placeholders
// filled in.
std::string TForm2::esikatselusivu(std::vector<std::string>& pictures) {
  App& a = app();
  pictures.clear();
  // The pictures of the slots; before any slot is filled, the names of the "Image" field.
  PictureSlots names = picture_files;
  // At most 5 slots are considered.
  int count = std::clamp(picture_count, 0, 5);
  if (count == 0 && !image.text.empty()) {
    // The fallback counts only leading names, stopping at the first empty one: names "a", "", "c"
    // give a count of 1.
    names = split_slots(image.text);
    while (count < 5 && !names[static_cast<std::size_t>(count)].empty()) ++count;
  }
  const std::string folder = a.data_folder + "ilmoitustenkuvat";
  std::string files[5];
  for (int i = 0; i < count; ++i) {
    // A name that cannot be resolved to a file shows "Ei kuvaa" and is left out of `pictures`.
    files[i] = palautakuvatiedosto(folder, names[static_cast<std::size_t>(i)], a.data_folder);
    if (!files[i].empty()) pictures.push_back(files[i]);
  }
  // n is 1-based. The first picture is 250 wide and the others 60.
  auto picture = [&](int n) -> std::string {
    if (n > count || files[n - 1].empty()) return "Ei kuvaa";
    return picture_tag(files[n - 1], n == 1 ? "250" : "60");
  };
  auto price_of = [](const Edit& e) { return html_escape(lisaa_desimaalit(e.text)); };
  // An index of 0 or below is treated as an auction with no buy-now price. Index 2 is buy-now
  // only, with no starting price or increase. Index 1 shows both.
  const int style = Sellstyle.item_index;
  const bool buy_now_only = style == 2;
  const bool auction = style <= 0;

  std::string pay;
  // Only boxes 1, 3 and 6 of payment and boxes 1 and 3 of delivery appear in the preview.
  if (Buystyle1.checked) pay += "Tilisiirto, ";
  if (Buystyle3.checked) pay += "K\xe4teinen, ";
  if (Buystyle6.checked) pay += "Mobile pay, ";
  // The trailing ", " after the last entry is cut off.
  if (pay.size() >= 2) pay.resize(pay.size() - 2);
  std::string delivery;
  if (Deliverystyle1.checked) delivery += "Toimitus, ";
  if (Deliverystyle3.checked) delivery += "Nouto, ";
  if (delivery.size() >= 2) delivery.resize(delivery.size() - 2);

  // Every value except the terms and the description is HTML-escaped; the description goes in
  // unescaped, as its own HTML.
  std::vector<std::pair<std::string, std::string>> values = {
      {"location", islocationabroad.checked ? "Ulkomaat" : html_escape(zipcode.text)},
      {"deliveryprice", Deliveryprice.text.empty() ? "" : price_of(Deliveryprice)},
      {"quantity", html_escape(Quantity.text)},
      {"imagefile1", picture(1)},
      {"imagefile2", picture(2)},
      {"imagefile3", picture(3)},
      {"imagefile4", picture(4)},
      {"imagefile5", picture(5)},
      {"increase", buy_now_only ? "" : price_of(Increase)},
      {"startprice", buy_now_only ? "" : price_of(Startprice)},
      {"buynowprice", auction ? "" : price_of(price)},
      {"classification", html_escape(Classification.selected())},
      {"buystyle", pay},
      {"deliverystyle", delivery},
      {"title", html_escape(Title.text)},
      {"deliveryterms", terms_html(deliveryterms.text())},
      {"paymentterms", terms_html(paymentterms.text())},
      {"description", description.text()},
  };
  // The template is the text of form6's Memo1.
  return fill_placeholders(a.form6().Memo1.text(), values);
}

// "Esikatsele"
void TForm2::XiButton7Click() {
  // The preview is built only after tarkistakentat accepts the fields.
  if (!tarkistakentat()) return;
  std::vector<std::string> pictures;
  const std::string page = esikatselusivu(pictures);
  app().form6().esikatsele(page, pictures);
}

// "Muokkaa editorissa"
void TForm2::XiButton1Click() {
  if (transfer_running()) return;
  app().form6().avaaeditori();
}

void TForm2::Label23Click() {
  App& a = app();
  const TForm7& settings = a.form7();
  CounterSettings c;
  c.serveri = settings.serveri.text;
  c.style = std::max(0, settings.rg.item_index);
  c.colour = settings.ColorBox3.selected;
  c.number = nocache(a.random());
  c.maker_hosts = {url_host(a.deployment().maker_base), "vorkalo.fi"};
  c.product_page = a.deployment().maker_base;
  const CounterResult r = lisaa_kavijalaskuri(description.text(), c);
  // NotFound leaves the description unchanged and shows its notice for 5 seconds instead of 3.
  // BadAddress opens a dialog instead.
  switch (r.outcome) {
    case CounterOutcome::Added:
      description.set_text(r.description);
      naytapaneeli("K\xe4vij\xe4laskuri lis\xe4tty", 3);
      break;
    case CounterOutcome::Renewed:
      description.set_text(r.description);
      naytapaneeli("K\xe4vij\xe4laskuri uusittu", 3);
      break;
    case CounterOutcome::NotFound:
      naytapaneeli("Laskurin osoitetta ei l\xf6ytynyt, kuvausta ei muutettu", 5);
      break;
    case CounterOutcome::BadAddress:
      a.dialogs().show_message(
          "K\xe4vij\xe4laskurin osoite ei kelpaa. Tarkista osoite asetuksista "
          "(K\xe4vij\xe4laskuri).");
      break;
  }
}

// The same action as clicking Label23.
void TForm2::laskuriClick() { Label23Click(); }
