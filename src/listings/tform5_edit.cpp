// One closed listing in the listing editor: the row into the editor and the editor's save
// back into the row.
#include "app/app.h"
#include "editor/tform2.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "queue/tform1.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// A cell of a single blank counts as empty.
bool set(const std::string& cell) { return !cell.empty() && cell != " "; }

std::string flags(std::initializer_list<const CheckBox*> boxes) {
  std::string s;
  for (const CheckBox* b : boxes) s += b->checked ? '1' : '0';
  return s;
}

// Removes the first occurrence of `part`, letter case ignored.
std::string remove_first_ignore_case(const std::string& text, const std::string& part) {
  if (part.empty()) return text;
  const auto at = lower_cp1252(text).find(lower_cp1252(part));
  if (at == std::string::npos) return text;
  return text.substr(0, at) + text.substr(at + part.size());
}
}  // namespace

// "Muokkaa kohdetta"
void TForm5::XiButton1Click() {
  if (busy || !current_data_row()) return;
  const int r = sg.current_row;
  if (sg.cell(col::Tila, r) == "Lukuvirhe") return;
  App& a = app();
  TForm2& e = a.form2();
  a.stop_flag = false;

  // The row's pictures into the editor's slots (files found, addresses still to fetch).
  a.form1().kuvienavaaminen(sg.cell(col::Image, r), sg.cell(col::Imageurl, r));
  siirratiedot(r);
  e.tarkistapainikkeet();
  e.kenttienmuutos();
  e.set_edit_mode();
  // Pictures of a closed listing are not changed here.
  for (Control* c : std::initializer_list<Control*>{&e.Valitsekuva, &e.tw, &e.seuraavakuva,
                                                    &e.tyhjennakuva, &e.image})
    c->enabled = false;
  muokattava_rivi = r;
  muokattava_id = sg.cell(col::Kohde, r);
  a.form1().edited_queue_row = 0;
  a.form9().edited_row = 0;
  e.Show();
  e.FormActivate();
  Hide();
  e.BringToFront();
}

void TForm5::siirratiedot(int r) {
  if (r < 1 || r >= sg.row_count() || !set(sg.cell(col::Title, r))) return;
  TForm2& e = app().form2();
  auto cell = [&](int c) -> const std::string& { return sg.cell(c, r); };
  // Every field gets this row's value or its empty value: nothing of the listing edited
  // before stays behind to be saved into this one.
  auto text = [&](int c) { return set(cell(c)) ? cell(c) : std::string(); };
  e.Quantity.text = set(cell(col::Kpl)) ? cell(col::Kpl) : "1";
  e.alv.text = set(cell(col::Alv)) ? cell(col::Alv) : "24";
  e.marginaltax.checked = cell(col::Marginaalivero) == "1";
  const int style = kokonaisluvuksi(cell(col::Tyyli));
  e.Sellstyle.item_index = style >= 1 && style <= 3 ? style - 1 : 0;
  e.Title.text = remove_first_ignore_case(cell(col::Title), " (" + e.Quantity.text + "kpl)");
  e.categorytext.text = text(col::Osasto);
  e.category.text = text(col::OsastonId);
  e.Opendays.text = text(col::Aukioloaika);
  e.description.set_text(text(col::Kuvaus));
  e.zipcode.text = text(col::Postinumero);
  e.Startprice.text = cell(col::Lahtohinta);
  e.Increase.text = cell(col::Korotus);
  e.price.text = cell(col::OstaHeti);
  e.Deliveryprice.text = cell(col::Kulut);
  e.deliveryterms.set_text(cell(col::Toimitusehdot));
  e.paymentterms.set_text(cell(col::Maksuehdot));
  const int condition = kokonaisluvuksi(cell(col::Kunto));
  e.Classification.item_index = condition >= 0 && condition <= 5 ? condition : 0;
  {
    CheckBox* boxes[] = {&e.Deliverystyle1, &e.Deliverystyle2, &e.Deliverystyle3, &e.Deliverystyle4,
                         &e.Deliverystyle5};
    const std::string& f = cell(col::Toimitustavat);
    for (std::size_t i = 0; i < 5; ++i) boxes[i]->checked = i < f.size() && f[i] == '1';
  }
  {
    CheckBox* boxes[] = {&e.Buystyle1, &e.Buystyle2, &e.Buystyle3,
                         &e.Buystyle4, &e.Buystyle5, &e.Buystyle6};
    const std::string& f = cell(col::Maksutavat);
    for (std::size_t i = 0; i < 6; ++i) boxes[i]->checked = i < f.size() && f[i] == '1';
  }
  e.Minfbvalue.text = text(col::Minimifb);
  e.Useauth.checked = set(cell(col::Useauth)) && stringtoboolean(cell(col::Useauth));
  e.hintaehdotus.checked = cell(col::Hintaehdotus) != "0";
  e.islocationabroad.checked = cell(col::Ulkomaat) == "1";
}

void TForm5::sulkeutuneenmuokkaus() {
  TForm2& e = app().form2();
  if (busy) {
    app().dialogs().show_message(save_during_run);
    return;
  }
  // The row is found again by its number: the grid may have changed under the editor.
  int r = muokattava_rivi;
  if (r < 1 || r >= sg.row_count() || sg.cell(col::Kohde, r) != muokattava_id)
    r = row_of(muokattava_id);
  if (r < 1) {
    app().dialogs().show_message("Muokattavaa kohdetta ei l\xf6ydy en\xe4\xe4 listalta.");
    e.Close();
    return;
  }
  switch (e.Sellstyle.item_index) {
    case 0:
      e.price.text.clear();
      e.Quantity.text = "1";
      break;
    case 1:
      e.Quantity.text = "1";
      break;
    case 2:
      e.Startprice.text.clear();
      e.Increase.text.clear();
      break;
    default:
      break;
  }
  sg.set_cell(col::Kpl, r, e.Quantity.text);
  sg.set_cell(col::Tyyli, r, std::to_string(e.Sellstyle.item_index + 1));
  sg.set_cell(col::Title, r, e.Title.text);
  sg.set_cell(col::Osasto, r, e.categorytext.text);
  sg.set_cell(col::OsastonId, r, e.category.text);
  sg.set_cell(col::Aukioloaika, r, e.Opendays.text);
  sg.set_cell(col::Kuvaus, r, e.description.text());
  sg.set_cell(col::Postinumero, r, e.zipcode.text);
  sg.set_cell(col::Lahtohinta, r, e.Startprice.text);
  sg.set_cell(col::Korotus, r, e.Increase.text);
  sg.set_cell(col::OstaHeti, r, e.price.text);
  sg.set_cell(col::Kulut, r, e.Deliveryprice.text);
  sg.set_cell(col::Toimitusehdot, r, e.deliveryterms.text());
  sg.set_cell(col::Maksuehdot, r, e.paymentterms.text());
  sg.set_cell(col::Kunto, r, std::to_string(e.Classification.item_index));
  sg.set_cell(
      col::Maksutavat, r,
      flags({&e.Buystyle1, &e.Buystyle2, &e.Buystyle3, &e.Buystyle4, &e.Buystyle5, &e.Buystyle6}));
  sg.set_cell(col::Toimitustavat, r,
              flags({&e.Deliverystyle1, &e.Deliverystyle2, &e.Deliverystyle3, &e.Deliverystyle4,
                     &e.Deliverystyle5}));
  sg.set_cell(col::Minimifb, r, e.Minfbvalue.text);
  sg.set_cell(col::Useauth, r, e.Useauth.checked ? "1" : "0");
  sg.set_cell(col::Hintaehdotus, r, e.hintaehdotus.checked ? "1" : "0");
  sg.set_cell(col::Ulkomaat, r, e.islocationabroad.checked ? "1" : "0");
  sg.set_cell(col::Image, r, merge_slots(e.picture_files));
  // A failed relisting with its new number stays so: the next run probes that number
  // before publishing again. A relisted row ("OK") and one the marketplace still relists
  // ("AU n") keep their state and mark, so they stay protected from a second relisting.
  const std::string& state = sg.cell(col::Tila, r);
  const bool failed_relist = state == "Virhe!" && !sg.cell(col::UusiId, r).empty();
  const bool protected_row = state == "OK" || state.rfind("AU", 0) == 0;
  if (!failed_relist && !protected_row) sg.set_cell(col::Tila, r, "");
  if (!protected_row) sg.set_cell(col::Valitse, r, "x");
  sg.set_cell(col::Alv, r, e.alv.text);
  sg.set_cell(col::Marginaalivero, r, e.marginaltax.checked ? "1" : "");
  e.Close();
}

void TForm5::editor_closed() {
  muokattava_rivi = 0;
  muokattava_id.clear();
  BringToFront();
}
