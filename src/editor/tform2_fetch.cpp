// "Hae tiedot kohteesta": an existing listing of the marketplace into the editor.
#include <algorithm>

#include "app/app.h"
#include "app/fetch_failure.h"
#include "app/tform7.h"
#include "editor/tform2.h"
#include "net/http.h"
#include "net/json.h"
#include "net/transport.h"
#include "pictures/marketplace_pictures.h"
#include "queue/tform1.h"
#include "util/helpers.h"
#include "util/text.h"

// Returns "true" when the listing was read and the editor's fields were filled from it. It returns
// an empty string, and leaves every field as it was, when the number fails validitemid or the
// answer is not a listing. The caller tests only whether the result is empty.
std::string TForm2::haekohde(const std::string& number, bool cache_breaker) {
  if (!validitemid(number)) return {};
  App& a = app();
  // A stop pressed before this fetch is cleared, so it does not affect the request.
  a.stop_flag = false;
  std::string address = a.deployment().api_base + "items/" + number;
  // With cache_breaker set, a random nocache query is added to the address.
  if (cache_breaker) address += "?nocache=" + nocache(a.random());
  TForm1& main = a.form1();
  // The token is tested again below instead of reusing this test, so the header choice follows the
  // token as it stands after check_api_token.
  if (!a.api_token.empty()) main.check_api_token();
  std::string answer;
  if (!a.api_token.empty())
    answer = xmlhttpget(a, address, {"Content-Type", "X-TuvoraApiToken", "Pragma"},
                        {"text/xml", a.api_token, "no-cache"}, 10000);
  else
    answer = xmlhttpget(a, address, {"Content-Type"}, {"text/xml"}, 10000);
  // The answer is lowercased and must contain "category". An empty answer or an error page without
  // that word counts as no listing.
  if (lower_cp1252(answer).find("category") == std::string::npos) return {};

  // Besides the department list's lines, the parser gets only whether the user type index is 1 or
  // 2.
  const int usertype = a.form7().usertype.item_index;
  pilko_kohde_json(json_unescape_cp1252(answer),
                   {&osastolista.lines, usertype == 1 || usertype == 2}, parsed_listing,
                   item_pictures);

  const ParsedListing& p = parsed_listing;
  Title.text = p.title;
  categorytext.text = p.category_name;
  category.text = p.category_id;
  zipcode.text = p.postal_code;
  Startprice.text = p.starting_price;
  price.text = p.buy_now_price;
  Quantity.text = p.quantity;
  Increase.text = p.minimum_increase;
  Deliveryprice.text = p.delivery_price;
  Minfbvalue.text = p.minimum_feedback;
  deliveryterms.set_text(p.delivery_terms);
  paymentterms.set_text(p.payment_terms);
  description.set_text(p.description);
  alv.text = p.vat;
  marginaltax.checked = p.marginal_tax;
  Opendays.text = p.open_days;
  // Setting the sale method adapts the other fields as a click does.
  Sellstyle.item_index = p.sale_method;
  SellstyleClick();
  // The parsed payment flags map in order onto Buystyle1..6, and the delivery flags below onto
  // Deliverystyle1..5.
  CheckBox* pay[] = {&Buystyle1, &Buystyle2, &Buystyle3, &Buystyle4, &Buystyle5, &Buystyle6};
  for (int i = 0; i < 6; ++i) pay[i]->checked = p.payment[static_cast<size_t>(i)];
  CheckBox* delivery[] = {&Deliverystyle1, &Deliverystyle2, &Deliverystyle3, &Deliverystyle4,
                          &Deliverystyle5};
  for (int i = 0; i < 5; ++i) delivery[i]->checked = p.delivery[static_cast<size_t>(i)];
  Useauth.checked = p.identification_required;
  hintaehdotus.checked = p.offers_allowed;
  islocationabroad.checked = p.abroad;
  // As with the sale method, the abroad box's handler runs only after its value is set.
  islocationabroadClick();
  Classification.item_index = p.condition;
  return "true";
}

// "Hae tiedot kohteesta"
void TForm2::XiButton6Click() {
  // Nothing happens while another transfer holds the editor.
  if (transfer_running()) return;
  App& a = app();
  std::string number;
  // A cancelled dialog or an empty entry ends here.
  if (!a.dialogs().input("Vorkalo", "Kohteen numero tai url:", number) || number.empty()) return;
  // The text as typed is kept for the error message in case palautaitemid gives an empty number.
  const std::string entered = number;
  // A slash marks a pasted URL, so the item number is taken out of it.
  if (number.find('/') != std::string::npos) number = palautaitemid(number);
  // While `transfer` lives, the editor's listed controls stay disabled; the destructor restores
  // each control's earlier state.
  const Transfer transfer(*this);
  // When the fetch returns nothing, the watch on the HTTP object tells a transport failure apart
  // from a listing that could not be opened.
  const FailureWatch watch(a.xmlhttp.get());
  const std::string result = haekohde(number, false);
  // Pending events are handled here, so a close of the editor is seen by the cancellation test
  // that follows.
  a.pump().run();
  if (transfer.cancelled()) return;
  if (result.empty()) {
    if (watch.failed())
      fetch_failure(a, "kohdetta");
    else
      a.dialogs().show_message("Ei voitu avata kohdetta " + (number.empty() ? entered : number));
    return;
  }
  // The pictures are downloaded first and then put into the slots in their order: a
  // picture that fails leaves no gap and takes no other picture's place.
  std::vector<std::string> files;
  const Deployment& d = a.deployment();
  for (const std::string& address : item_pictures.url) {
    // The address list ends at its first empty entry.
    if (address.empty()) break;
    // Only the marketplace's own picture hosts: the document is outside text.
    if (!item_picture_address_allowed(address, d.tuvorakuva_base, d.api_base)) {
      a.virhelogi("Kuvaa ei haettu, osoite ei ole kauppapaikan: " + address);
      continue;
    }
    std::string file;
    // A failed download adds nothing, so the files that did arrive keep their relative order.
    if (fetch_listing_picture(a, number, address, file) && !file.empty()) files.push_back(file);
    // A cancel returns before any of the editor's pictures are touched.
    if (transfer.cancelled()) return;
  }
  // The pictures of the editor are replaced only once the listing was read.
  tyhjenna_kuva();
  clear_preview();
  image.text.clear();
  // Only as many pictures as there are slots are used. For example, 7 downloads with 5 slots fill
  // slots 1 to 5, and the last two files are not placed.
  for (std::size_t i = 0; i < files.size() && i < picture_files.size(); ++i)
    picture_files[i] = files[i];
  picture_count = static_cast<int>(std::min(files.size(), picture_files.size()));
  // Slot 1 is shown whenever at least one picture arrived.
  if (picture_count > 0) vaihda_kuvaa(1);
  kenttienmuutos();
  tarkistapainikkeet();
}
