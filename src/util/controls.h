#pragma once
// Control state of the windows. Window models hold these as plain members named as the
// controls; the Qt views show them and write user input back into them.
#include <cstdint>
#include <string>
#include <vector>

// A colour as 0x00BBGGRR, the desktop colour value the settings file stores.
using Color = std::uint32_t;
constexpr Color rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }
constexpr Color clBlack = 0x000000;
constexpr Color clRed = 0x0000FF;
constexpr Color clWhite = 0xFFFFFF;
constexpr Color clGreen = 0x008000;

struct Control {
  bool enabled = true;
  bool visible = true;
};

struct Label : Control {
  std::string caption;
  Color font_color = clBlack;
};

struct Button : Control {
  std::string caption;
};

struct Edit : Control {
  std::string text;
  bool read_only = false;
  int max_length = 0;  // 0 = no limit
  Color font_color = clBlack;
  Color color = clWhite;  // background
};

struct Memo : Control {
  std::vector<std::string> lines;
  bool read_only = false;
  int max_length = 0;
  // The lines joined with CR LF, as the desktop memo's text reads.
  std::string text() const;
  void set_text(const std::string& t);
};

struct CheckBox : Control {
  std::string caption;
  bool checked = false;
};

struct RadioGroup : Control {
  std::string caption;
  std::vector<std::string> items;
  int item_index = -1;
  Color color = clWhite;
};

struct ComboBox : Control {
  std::vector<std::string> items;
  int item_index = -1;
  std::string text;  // the edit part of an editable combo box
  bool editable = false;
  // The selected item, or the empty text when none is selected.
  std::string selected() const;
};

using ListBox = ComboBox;

// A colour chooser: the colour selected.
struct ColorBox : Control {
  Color selected = clBlack;
};

struct Panel : Control {
  std::string caption;
  Color color = clWhite;
};

struct ProgressBar : Control {
  int min = 0;
  int max = 100;
  int position = 0;
};

struct TrackBar : Control {
  int min = 0;
  int max = 10;
  int position = 0;
};

struct Timer {
  bool enabled = false;
  int interval_ms = 1000;
};

struct TabSheet : Control {
  std::string caption;
};

struct PageControl : Control {
  std::vector<TabSheet> pages;
  int active_page = 0;
};

struct MenuItem : Control {
  std::string caption;
  std::string shortcut;  // "Ctrl+E", "F3", "Del" ... as shown beside the caption
  bool checked = false;
};

// A button or menu item with its caption, as the windows set them up.
inline Button make_button(const char* caption, bool enabled = true) {
  Button b;
  b.caption = caption;
  b.enabled = enabled;
  return b;
}
inline MenuItem make_item(const char* caption, const char* shortcut = "") {
  MenuItem m;
  m.caption = caption;
  m.shortcut = shortcut;
  return m;
}
