#include "pictures/tform4.h"

#include "app/app.h"
#include "pictures/logo_page.h"
#include "pictures/overlay.h"

TForm4::TForm4(App& app) : Form(app) {
  caption = "Valitse kuva";
  kuvafontti.text = "30";
  kuvafontti.max_length = 3;
  for (const LogoColour& c : logo_colours()) kuvatekstiv.items.push_back(c.name);
  kuvatekstiv.item_index = navy_item;
  logonpaikka.items = logo_positions();
  logonpaikka.item_index = 3;
  kuvatekstil.min = 0;
  kuvatekstil.max = 255;
  kuvatekstil.position = percent_to_position(50);
  apu.visible = false;
  app.note_created("TForm4");
}
