#pragma once
// Control state of the windows. Window models hold these as plain members named as the
// controls; the Qt views show them and write user input back into them.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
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
  bool operator==(const Control&) const = default;
};

struct Label : Control {
  std::string caption;
  Color font_color = clBlack;
  bool operator==(const Label&) const = default;
};

struct Button : Control {
  std::string caption;
  bool operator==(const Button&) const = default;
};

struct Edit : Control {
  std::string text;
  bool read_only = false;
  int max_length = 0;  // 0 = no limit
  Color font_color = clBlack;
  Color color = clWhite;  // background
  bool operator==(const Edit&) const = default;
};

struct Memo : Control {
  std::vector<std::string> lines;
  bool read_only = false;
  int max_length = 0;
  // The lines joined with CR LF, as the desktop memo's text reads.
  std::string text() const;
  void set_text(const std::string& t);
  bool operator==(const Memo&) const = default;
};

struct CheckBox : Control {
  std::string caption;
  bool checked = false;
  bool operator==(const CheckBox&) const = default;
};

struct RadioGroup : Control {
  std::string caption;
  std::vector<std::string> items;
  int item_index = -1;
  Color color = clWhite;
  bool operator==(const RadioGroup&) const = default;
};

struct ComboBox : Control {
  std::vector<std::string> items;
  int item_index = -1;
  std::string text;  // the edit part of an editable combo box
  bool editable = false;
  // The selected item, or the empty text when none is selected.
  std::string selected() const;
  bool operator==(const ComboBox&) const = default;
};

using ListBox = ComboBox;

// A colour chooser: the colour selected.
struct ColorBox : Control {
  Color selected = clBlack;
};

struct Panel : Control {
  std::string caption;
  Color color = clWhite;
  bool operator==(const Panel&) const = default;
};

struct ProgressBar : Control {
  int min = 0;
  int max = 100;
  int position = 0;
  std::string text;  // what is being read, shown in the bar instead of the percentage
  bool operator==(const ProgressBar&) const = default;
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
  bool operator==(const TabSheet&) const = default;
};

struct PageControl : Control {
  std::vector<TabSheet> pages;
  int active_page = 0;
  bool operator==(const PageControl&) const = default;
};

struct MenuItem : Control {
  std::string caption;
  std::string shortcut;  // "Ctrl+E", "F3", "Del" ... as shown beside the caption
  bool checked = false;
  bool operator==(const MenuItem&) const = default;
};

// Greys the commands a run refuses for the length of the run, and gives each its own state
// back afterwards.
class CommandLock {
 public:
  void lock(std::initializer_list<Control*> commands);
  void release();
  bool locked() const { return !held_.empty(); }

 private:
  std::vector<std::pair<Control*, bool>> held_;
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
