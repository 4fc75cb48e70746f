/*
 * Sets up the logo page's controls with their defaults and copies each edited value into the
 * picture window when one is attached. The exit and change handlers do the copying. Before
 * copying, the font and transparency fields are reset when they are out of range. katso clamps the
 * font size for drawing and loads the measuring label, and logo_text calls it first so the drawn
 * size matches the one shown.
 */
#include "pictures/logo_page.h"

#include "pictures/tform4.h"
#include "util/helpers.h"

const std::vector<LogoColour>& logo_colours() {
  // Built once on first use; text_colour relies on the custom item being last.
  static const std::vector<LogoColour> list = {
      {"Musta", rgb(0, 0, 0)},
      {"Viininpunainen", rgb(0x80, 0, 0)},
      {"Vihre\xe4", rgb(0, 0x80, 0)},
      {"Oliivi", rgb(0x80, 0x80, 0)},
      {"Laivastonsininen", rgb(0, 0, 0x80)},
      {"Purppura", rgb(0x80, 0, 0x80)},
      {"Sinivihre\xe4", rgb(0, 0x80, 0x80)},
      {"Harmaa", rgb(0x80, 0x80, 0x80)},
      {"Hopea", rgb(0xC0, 0xC0, 0xC0)},
      {"Punainen", rgb(0xFF, 0, 0)},
      {"Limetti", rgb(0, 0xFF, 0)},
      {"Keltainen", rgb(0xFF, 0xFF, 0)},
      {"Sininen", rgb(0, 0, 0xFF)},
      {"Fuksia", rgb(0xFF, 0, 0xFF)},
      {"Turkoosi", rgb(0, 0xFF, 0xFF)},
      {"Valkoinen", rgb(0xFF, 0xFF, 0xFF)},
      {"Rahanvihre\xe4", rgb(0xC0, 0xDC, 0xC0)},
      {"Taivaansininen", rgb(0xA6, 0xCA, 0xF0)},
      {"Kerma", rgb(0xFF, 0xFB, 0xF0)},
      {"Keskiharmaa", rgb(0xA4, 0xA0, 0xA0)},
      {"Oma v\xe4ri...", rgb(0, 0, 0)},
  };
  return list;
}

std::vector<std::string> logo_positions() {
  return {"Vasen yl\xe4reuna", "Vasen alareuna", "Oikea yl\xe4reuna", "Oikea alareuna",
          "Keskell\xe4"};
}

LogoPage::LogoPage(TForm4* window) : picture_window(window) {
  Label_teksti.caption = "Teksti:";
  kuvateksti.max_length = 20;
  Label_fontti.caption = "Fontti:";
  kuvafontti.text = "40";
  kuvafontti.max_length = 3;
  Label_lapinakyvyys.caption = "L\xe4pin\xe4kyvyys:";
  kuvatekstil.text = "50";
  Label_prosentti.caption = "%";
  for (const LogoColour& c : logo_colours()) kuvatekstiv.items.push_back(c.name);
  kuvatekstiv.item_index = navy_item;
  logonpaikka.items = logo_positions();
  // Item 3 is the fourth position, the default named in the header.
  logonpaikka.item_index = 3;
  lisaalogo.caption = "Lis\xe4\xe4 logoteksti kuviin";
  lisaalogo.checked = true;
  XiButton5.caption = "OK";
}

void LogoPage::kuvatekstiExit() {
  if (picture_window) picture_window->kuvateksti.text = kuvateksti.text;
}

void LogoPage::normalise_font_and_transparency() {
  const int f = kokonaisluvuksi(kuvafontti.text);
  // Values outside 1..400 go back to the default, e.g. "500" becomes "40"; the same holds for
  // transparency outside 1..100, which becomes "50".
  if (f < 1 || f > 400) kuvafontti.text = "40";
  const int t = kokonaisluvuksi(kuvatekstil.text);
  if (t < 1 || t > 100) kuvatekstil.text = "50";
  if (picture_window) {
    picture_window->kuvafontti.text = kuvafontti.text;
    // The picture window holds transparency as a control position, so the percentage is converted
    // rather than copied as text.
    picture_window->kuvatekstil.position = percent_to_position(kokonaisluvuksi(kuvatekstil.text));
  }
}

void LogoPage::kuvafonttiExit() { normalise_font_and_transparency(); }
void LogoPage::kuvatekstilExit() { normalise_font_and_transparency(); }

void LogoPage::kuvatekstivChange() {
  if (picture_window) picture_window->kuvatekstiv.item_index = kuvatekstiv.item_index;
}

void LogoPage::logonpaikkaChange() {
  if (picture_window) picture_window->logonpaikka.item_index = logonpaikka.item_index;
}

void LogoPage::katso() {
  int f = kokonaisluvuksi(kuvafontti.text);
  // The order of the clamps matters: a negative value becomes 30 before the lower bound applies,
  // while 0 to 7 become 8. For example, "300" gives 254, "-5" gives 30 and "3" gives 8.
  if (f > 254) f = 254;
  if (f < 0) f = 30;
  if (f < 8) f = 8;
  kuvafontti.text = std::to_string(f);
  if (picture_window) {
    picture_window->apu_font_size = f;
    picture_window->apu.caption = kuvateksti.text;
  }
}

Color LogoPage::text_colour() const {
  const auto& list = logo_colours();
  const int i = kuvatekstiv.item_index;
  // An index outside the list, such as -1 with nothing selected, falls back to navy.
  if (i < 0 || i >= static_cast<int>(list.size())) return list[navy_item].colour;
  // The last item shows no fixed colour of its own; custom_colour supplies it.
  if (i == static_cast<int>(list.size()) - 1) return custom_colour;
  return list[i].colour;
}

LogoText LogoPage::logo_text() {
  katso();
  LogoText t;
  t.text = kuvateksti.text;
  t.points = kokonaisluvuksi(kuvafontti.text);
  t.position = logonpaikka.item_index;
  t.colour = text_colour();
  t.transparency_percent = kuvatekstil.text;
  return t;
}

void LogoPage::blend(Bitmap& picture) {
  // With empty text neither katso nor the drawing runs, so the font field keeps its value.
  if (kuvateksti.text.empty()) return;
  draw_logo(picture, logo_text());
}
