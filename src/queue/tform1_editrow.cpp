// "Muokkaa kohdetta": a queue row into the listing editor.
#include "app/app.h"
#include "editor/tform2.h"
#include "queue/tform1.h"
#include "util/helpers.h"

namespace {
// Only '1' sets a flag. A position past the end of the string counts as unset, so a short or empty
// cell clears the remaining boxes.
bool flag(const std::string& flags, std::size_t position) {
  return position < flags.size() && flags[position] == '1';
}
}  // namespace

// "Muokkaa kohdetta"
void TForm1::XiButton2Click() {
  // Nothing opens during a run, since its rows must stay as found, or on a row without a title,
  // such as the empty row of an empty queue.
  if (run_active || !current_row_has_title()) return;
  App& a = app();
  const int r = sg.current_row;
  a.stop_flag = false;
  // Records which queue row is open in the editor; 0 would mean a new listing.
  edited_queue_row = r;
  TForm2& e = a.form2();
  e.set_edit_mode();
  enabled = false;
  e.Show();

  auto cell = [&](int c) { return sg.cell(c, r); };
  e.Quantity.text = cell(col::Kpl);
  e.alv.text = cell(col::Alv);
  e.marginaltax.checked = cell(col::Marginaalivero) == "1";
  const int style = kokonaisluvuksi(cell(col::Tyyli));
  // Sell style is stored as 1..3 and the list index is 0..2, so a stored 2 selects index 1; any
  // other value selects index 0.
  e.Sellstyle.item_index = style >= 1 && style <= 3 ? style - 1 : 0;
  e.Title.text = cell(col::Title);
  e.categorytext.text = cell(col::Osasto);
  e.category.text = cell(col::OsastonId);
  e.Opendays.text = cell(col::Aukioloaika);
  e.description.set_text(cell(col::Kuvaus));
  e.zipcode.text = cell(col::Postinumero);
  e.Startprice.text = cell(col::Lahtohinta);
  e.Increase.text = cell(col::Korotus);
  e.price.text = cell(col::OstaHeti);
  e.Deliveryprice.text = cell(col::Kulut);
  e.deliveryterms.set_text(cell(col::Toimitusehdot));
  e.paymentterms.set_text(cell(col::Maksuehdot));
  const int condition = kokonaisluvuksi(cell(col::Kunto));
  // Condition is stored as the index itself, 0..5; any other value selects 0.
  e.Classification.item_index = condition >= 0 && condition <= 5 ? condition : 0;
  const std::string delivery = cell(col::Toimitustavat);
  CheckBox* deliveries[] = {&e.Deliverystyle1, &e.Deliverystyle2, &e.Deliverystyle3,
                            &e.Deliverystyle4, &e.Deliverystyle5};
  // Each character of the cell sets one box in order: "10100" checks the first and third.
  for (std::size_t i = 0; i < 5; ++i) deliveries[i]->checked = flag(delivery, i);
  const std::string payment = cell(col::Maksutavat);
  CheckBox* payments[] = {&e.Buystyle1, &e.Buystyle2, &e.Buystyle3,
                          &e.Buystyle4, &e.Buystyle5, &e.Buystyle6};
  for (std::size_t i = 0; i < 6; ++i) payments[i]->checked = flag(payment, i);
  e.Minfbvalue.text = cell(col::Minimifb);
  e.Useauth.checked = cell(col::Useauth) == "1";
  // Unlike the other boxes, price offers are on unless the cell is exactly "0", so an empty cell
  // leaves the box checked.
  e.hintaehdotus.checked = cell(col::Hintaehdotus) != "0";
  e.islocationabroad.checked = cell(col::Ulkomaat) == "1";
  // The stored picture names and addresses go into the editor's picture slots.
  kuvienavaaminen(cell(col::Image), cell(col::Imageurl));
  // Fields filled by code get the checks of fields the user left (commas, red marks).
  e.kenttienmuutos();
  e.FormActivate();
}
