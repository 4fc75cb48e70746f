#pragma once
// TForm4: the picture chooser and processing window.
#include "app/form.h"
#include "util/controls.h"

class TForm4 : public Form {
 public:
  explicit TForm4(App& app);

  // Text tab: the overlay text, shared with the settings window's Logo page.
  Edit kuvateksti;
  Edit kuvafontti;       // font size, "30"
  ComboBox kuvatekstiv;  // text colour (the Logo page's list)
  ComboBox logonpaikka;  // position (the Logo page's list)
  TrackBar kuvatekstil;  // transparency 0..255
  // Hidden label that carries the overlay font and text for measuring.
  Label apu;
  int apu_font_size = 30;
};
