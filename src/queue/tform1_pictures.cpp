// A queue row's pictures into the listing editor's slots.
#include "app/app.h"
#include "editor/tform2.h"
#include "queue/tform1.h"
#include "util/helpers.h"

void TForm1::kuvienavaaminen(const std::string& names_cell, const std::string& urls_cell) {
  App& a = app();
  TForm2& e = a.form2();
  e.tyhjenna_kuva();
  const PictureSlots names = split_slots(names_cell);
  const PictureSlots urls = split_slots(urls_cell);
  e.clear_preview();
  e.image.text.clear();
  const std::string folder = a.data_folder + "ilmoitustenkuvat";
  // A slot with neither a file nor an address is skipped: the later pictures move up, so a
  // save of the row keeps them all.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool exists = !palautakuvatiedosto(folder, names[i], a.data_folder).empty();
    if (!exists && urls[i].empty()) continue;
    const auto slot = static_cast<std::size_t>(e.picture_count);
    ++e.picture_count;
    e.current_picture = 1;
    e.picture_urls[slot] = urls[i];
    if (exists) {
      e.picture_files[slot] = names[i];
      if (slot == 0) e.image.text = e.lataakuva(names[i]);
    } else if (slot == 0) {
      e.XiPanel3.caption = "Lataa kuva (klikkaa)";
    }
  }
  e.tarkistapainikkeet();
}
