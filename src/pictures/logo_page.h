#pragma once
// The "Logo" page of the settings window: the logo text drawn on prepared pictures. The
// settings window holds one LogoPage; its values are shared with the picture window's
// text tab, which each handler keeps in step.
#include <string>
#include <vector>

#include "pictures/bitmap.h"
#include "pictures/overlay.h"
#include "util/controls.h"

class TForm4;

struct LogoColour {
  const char* name;  // Windows-1252
  Color colour;
};
// The colour list of `kuvatekstiv`: named colours, then the custom colour item last.
const std::vector<LogoColour>& logo_colours();
// The page's design colour, navy.
constexpr int navy_item = 4;
// The position list of `logonpaikka`.
std::vector<std::string> logo_positions();

struct LogoPage {
  explicit LogoPage(TForm4* picture_window = nullptr);

  Label Label_teksti;             // "Teksti:"
  Edit kuvateksti;                // at most 20 characters
  Label Label_fontti;             // "Fontti:"
  Edit kuvafontti;                // "40", at most 3 characters
  Label Label_lapinakyvyys;       // "Läpinäkyvyys:"
  Edit kuvatekstil;               // transparency percentage, "50"
  Label Label_prosentti;          // "%"
  ComboBox kuvatekstiv;           // text colour, item number kept in the settings
  Color custom_colour = clBlack;  // the colour of the list's last, custom item
  ComboBox logonpaikka;           // position, "Oikea alareuna"
  CheckBox lisaalogo;             // "Lisää logoteksti kuviin"
  Button XiButton5;               // "OK"; the settings window closes itself

  TForm4* picture_window;  // receives the copies; none in tools

  // Events of the page.
  void kuvatekstiExit();
  // Leaving either the font field or the transparency field normalises both.
  void kuvafonttiExit();
  void kuvatekstilExit();
  void kuvatekstivChange();
  void logonpaikkaChange();

  // Normalises the font field for drawing (8..254, unreadable 30) and loads the overlay
  // font and text into the picture window's measuring label.
  void katso();
  // The colour selected in `kuvatekstiv`.
  Color text_colour() const;
  // Draws the logo text onto the picture (runs katso first); nothing when the text is empty.
  void blend(Bitmap& picture);
  // The values blend draws, after katso.
  LogoText logo_text();

 private:
  void normalise_font_and_transparency();
};
