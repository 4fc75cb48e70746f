#pragma once
// Pixel work on prepared pictures: the transparent blend of an overlay, the logo text and
// the colour adjustment of the picture window.
#include <string>

#include "pictures/bitmap.h"
#include "pictures/resample.h"

// Clamps to 0..255.
int IntToByte(int value);

// Blends `overlay` onto `picture` with its top-left corner at (x, y): every covered
// picture channel P becomes O + floor(a * (P - O) / 256), so a = 0 copies the overlay
// and 255 leaves almost only the picture. Pixels of a transparent overlay's transparent
// colour are left out. False when the overlay lies wholly outside the picture.
// The transparency is held to 0..255: beyond it the result would wrap around.
bool Alpha_Blend(Bitmap& picture, const Bitmap& overlay, int x, int y, int transparency);

// The text colour with 10 added to each channel, channels of 246 or more becoming 255.
Color key_colour(Color text);

// The text in its text box over the key colour, marked transparent with the key colour
// as its fixed transparent colour; white text, whose key would be white, is keyed with
// 245 grey.
Bitmap caption_bitmap(const std::string& text, int points, Color colour);

// Draws the text at (x, y) in the colour over the picture, anti-aliased edges mixed.
void draw_text(Bitmap& picture, int x, int y, const std::string& text, int points, Color colour);

// Draws the text directly when the transparency is 0 or less, else blends caption_bitmap.
void draw_text_transparent(Bitmap& picture, int x, int y, const std::string& text, int points,
                           Color colour, int transparency);

// The logo positions: "Vasen yläreuna", "Vasen alareuna", "Oikea yläreuna",
// "Oikea alareuna", "Keskellä"; negative coordinates become 0.
struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};
Point logo_position(PictureSize picture, PictureSize text, int position);

// What `blend` draws: the settings' logo text after katso.
struct LogoText {
  std::string text;
  int points = 40;
  int position = 3;
  Color colour = 0;
  std::string transparency_percent = "50";  // text of the percentage field
};
// Draws the logo text onto the picture; nothing when the text is empty.
void draw_logo(Bitmap& picture, const LogoText& logo);

// Transparency percentage <-> track-bar position 0..255, halves to even.
int percent_to_position(int percent);
int position_to_percent(int position);

// Contrast, brightness and lightness, each -255..255, applied to every channel.
void updateeffects(Bitmap& picture, int contrast, int brightness, int lightness);
