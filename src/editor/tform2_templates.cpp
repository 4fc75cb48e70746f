// Listing templates in the editor: save, open, the list and the default template.
#include "app/app.h"
#include "editor/category_list.h"
#include "editor/templates.h"
#include "editor/tform2.h"
#include "pictures/decode.h"
#include "queue/tform1.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
const char* const template_filter = "Ilmoituspohjat|*.ilm";

// Text set by code keeps the limit the user has when typing.
void set_limited(Edit& e, const std::string& text) {
  e.text = e.max_length > 0 && static_cast<int>(text.size()) > e.max_length
               ? text.substr(0, static_cast<size_t>(e.max_length))
               : text;
}
void set_limited(Memo& m, const std::string& text) {
  m.set_text(m.max_length > 0 && static_cast<int>(text.size()) > m.max_length
                 ? text.substr(0, static_cast<size_t>(m.max_length))
                 : text);
}

ListingTemplate template_of(const TForm2& f) {
  ListingTemplate t;
  t.quantity = f.Quantity.text;
  t.sellstyle = std::to_string(f.Sellstyle.item_index + 1);
  t.title = f.Title.text;
  t.category = f.category.text;
  t.opendays = f.Opendays.text;
  t.description = f.description.text();
  t.zipcode = f.zipcode.text;
  t.minfbvalue = f.Minfbvalue.text;
  t.startprice = f.Startprice.text;
  t.price = f.price.text;
  t.increase = f.Increase.text;
  t.deliveryprice = f.Deliveryprice.text;
  t.deliveryterms = f.deliveryterms.text();
  t.paymentterms = f.paymentterms.text();
  t.classification = std::to_string(f.Classification.item_index);
  t.buystyle = {f.Buystyle1.checked, f.Buystyle2.checked, f.Buystyle3.checked,
                f.Buystyle4.checked, f.Buystyle5.checked, f.Buystyle6.checked};
  t.deliverystyle = {f.Deliverystyle1.checked, f.Deliverystyle2.checked, f.Deliverystyle3.checked,
                     f.Deliverystyle4.checked, f.Deliverystyle5.checked};
  t.useauth = f.Useauth.checked;
  t.hintaehdotus = f.hintaehdotus.checked;
  t.ulkomaat = f.islocationabroad.checked;
  t.image = f.image.text;
  t.alv = f.alv.text;
  t.marginaltax = f.marginaltax.checked;
  return t;
}
}  // namespace

std::string TForm2::template_folder() const {
  return app().data_folder + template_folder_name + "/";
}

void TForm2::lataapohja(const std::string& path) {
  if (transfer_running()) return;
  if (path.empty() || !file_exists(path)) return;
  // Read first: a template that cannot be read leaves the form as it was.
  std::string bytes;
  if (!read_file(path, bytes)) {
    app().virhelogi("Ilmoituspohjaa ei voitu lukea: " + path);
    return;
  }
  app().form1().viimeisin_pohja = path;
  tyhjennalomake();
  const ListingTemplate t = read_template(bytes);

  // Setting the sale method adapts the other fields, as a click does; the values below
  // come after it.
  Sellstyle.item_index = template_sellstyle_index(t.sellstyle);
  SellstyleClick();
  const std::string name = palautakategoriannimi(osastolista.lines, t.category);
  categorytext.text = name.empty() ? "Valitse" : name;
  set_limited(description, t.description);
  set_limited(deliveryterms, t.deliveryterms);
  set_limited(paymentterms, t.paymentterms);
  if (!t.quantity.empty()) set_limited(Quantity, t.quantity);
  if (!t.alv.empty()) alv.text = t.alv;
  set_limited(Title, t.title);
  category.text = t.category;
  set_limited(Opendays, t.opendays);
  set_limited(zipcode, t.zipcode);
  Minfbvalue.text = t.minfbvalue;
  Startprice.text = t.startprice;
  price.text = t.price;
  Increase.text = t.increase;
  Deliveryprice.text = t.deliveryprice;
  CheckBox* pay[] = {&Buystyle1, &Buystyle2, &Buystyle3, &Buystyle4, &Buystyle5, &Buystyle6};
  for (int i = 0; i < 6; ++i) pay[i]->checked = t.buystyle[i];
  CheckBox* delivery[] = {&Deliverystyle1, &Deliverystyle2, &Deliverystyle3, &Deliverystyle4,
                          &Deliverystyle5};
  for (int i = 0; i < 5; ++i) delivery[i]->checked = t.deliverystyle[i];
  Useauth.checked = t.useauth;
  hintaehdotus.checked = t.hintaehdotus;
  islocationabroad.checked = t.ulkomaat;
  islocationabroadClick();
  marginaltax.checked = t.marginaltax;
  // A condition that is no index of the list is skipped, not the rest of the template.
  if (!t.classification.empty()) {
    const int index =
        template_condition_index(t.classification, static_cast<int>(Classification.items.size()));
    if (index >= 0) Classification.item_index = index;
  }

  // The template's picture, looked up by its name in the pictures folder only, and taken
  // only when it is a picture.
  if (!t.image.empty() && image.text.empty()) {
    const std::string file =
        palautakuvatiedosto(app().data_folder + "ilmoitustenkuvat", t.image, app().data_folder);
    Bitmap bitmap;
    if (!file.empty() && load_picture_file(file, bitmap)) {
      tyhjenna_kuva();
      image.text = lataakuva(file);
      if (!image.text.empty()) kuvalisatty();
    }
  }
  kenttienmuutos();
  tarkistapainikkeet();
}

void TForm2::vakiopohjat() {
  template_files = list_template_files(template_folder());
  ListBox1.items.clear();
  for (const std::string& file : template_files)
    ListBox1.items.push_back(template_display_name(file));
  if (!ListBox1.items.empty()) {
    vakiop1.visible = false;
    ListBox1.visible = true;
    ListBox1.item_index = 0;
  } else {
    ListBox1.visible = false;
    ListBox1.item_index = -1;
    vakiop1.visible = true;
    app().form1().viimeisin_pohja.clear();
  }
}

// "Tallenna ilmoituspohjaksi"
void TForm2::XiButton3Click() {
  App& a = app();
  FileDialogRequest request;
  request.filter = template_filter;
  if (folder_exists(template_folder())) request.initial_dir = template_folder();
  request.file_name = template_proposed_name(categorytext.text);
  request.default_ext = "ilm";
  const FileDialogAnswer answer = a.dialogs().save_file(request);
  std::string saved;
  if (answer.accepted && !answer.file_name.empty()) {
    const std::string file = template_save_name(answer.file_name);
    if (file_exists(file) && a.dialogs().message("Tiedosto on jo olemassa!\r\rKorvataanko " + file,
                                                 DialogButtons::YesNoCancel) != DialogResult::Yes)
      return;
    // Through a temporary file: a failed write keeps the template being replaced.
    if (write_file_atomic(file, write_template(template_of(*this))))
      saved = file;
    else
      a.dialogs().show_message("Tallentaminen ep\xe4onnistui!");
  }
  vakiopohjat();
  // The template just saved is selected, so that the next reload takes it; otherwise the
  // item named as the category id, as before.
  const std::string wanted = lower_cp1252(category.text);
  for (size_t i = 0; i < template_files.size(); ++i) {
    if (!saved.empty() && template_folder() + template_files[i] == saved) {
      ListBox1.item_index = static_cast<int>(i);
      return;
    }
  }
  for (size_t i = 0; i < ListBox1.items.size(); ++i)
    if (lower_cp1252(ListBox1.items[i]) == wanted) ListBox1.item_index = static_cast<int>(i);
}

// "Avaa ilmoituspohja"
void TForm2::XiButton2Click() {
  if (transfer_running()) return;
  FileDialogRequest request;
  request.filter = template_filter;
  if (folder_exists(template_folder())) request.initial_dir = template_folder();
  const FileDialogAnswer answer = app().dialogs().open_file(request);
  if (answer.accepted) lataapohja(answer.file_name);
}

void TForm2::ListBox1Click() {
  if (transfer_running()) return;
  const int i = ListBox1.item_index;
  if (i >= 0 && i < static_cast<int>(template_files.size()))
    lataapohja(template_folder() + template_files[static_cast<size_t>(i)]);
}

void TForm2::ListBox1Delete() {
  const int i = ListBox1.item_index;
  if (i < 0 || i >= static_cast<int>(template_files.size())) return;
  const std::string file = template_files[static_cast<size_t>(i)];
  if (app().dialogs().message("Poista ilmoituspohja?\r\r" + file, DialogButtons::YesNo) !=
      DialogResult::Yes)
    return;
  if (file_exists(template_folder() + file)) delete_file(template_folder() + file);
  vakiopohjat();
}

void TForm2::load_default_template() {
  vakiopohjat();
  const std::string folder = template_folder();
  if (const std::string vakio = find_template_file(folder, "vakio"); !vakio.empty()) {
    for (size_t i = 0; i < template_files.size(); ++i)
      if (template_files[i] == vakio) ListBox1.item_index = static_cast<int>(i);
    lataapohja(folder + vakio);
    return;
  }
  ListBox1Click();
}

void TForm2::reload_selected_template() {
  const int i = ListBox1.item_index;
  if (i < 0 || i >= static_cast<int>(template_files.size())) return;
  const std::string file = template_folder() + template_files[static_cast<size_t>(i)];
  lataapohja(file_exists(file) ? file : app().form1().viimeisin_pohja);
}
