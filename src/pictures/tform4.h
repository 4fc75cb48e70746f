#pragma once
// TForm4: the picture chooser and processing window.
#include <array>
#include <string>
#include <vector>

#include "app/form.h"
#include "pictures/bitmap.h"
#include "pictures/resample.h"
#include "util/controls.h"

// The file list's picture kinds by lower-case extension: 1 JPEG, 2 BMP, 3 TIFF, 4 PNG and
// GIF; 0 for a file that is not listed.
int picture_icon(const std::string& file_name);
// The regular picture files of a folder (no hidden ones), sorted by name. Names only.
std::vector<std::string> list_picture_files(const std::string& folder);
// A quarter turn clockwise per step (1..3); 0 leaves the picture.
void turn_picture(Bitmap& picture, int rotation);

class TForm4 : public Form {
 public:
  explicit TForm4(App& app);

  // Folder choice and file list.
  Label l1;                            // the current folder's path
  std::string current_folder;          // with a trailing separator; empty until a folder is chosen
  ListBox tw;                          // picture file names of current_folder
  std::string picture_folder_setting;  // "kuvienpolku:", used at the first showing

  Button Button1, Edellinen, Seuraava, XiButton2;
  // Header over the preview: source size, result size, preview size.
  std::array<std::string, 3> He1;
  bool He1_visible = false;
  // The preview, at most 400 x 300; its left edge within the 400-pixel column.
  Bitmap img1;
  int img1_left = 0;
  bool img1_visible = false;
  int img1_version = 0;  // changes whenever the preview picture changes
  bool busy_cursor = false;

  // Tabs: "Värien muokkaus", "Tekstin lisäys", "Kuvan lisäys (logo)".
  PageControl tnb;
  // Colour tab.
  TrackBar tkirkkaus, tkontrasti, tvaloisuus;
  Edit Edit6, Edit7, Edit8;  // brightness, contrast, lightness
  Button XiButton1, Kierra1, Kierra2;

  // Text tab: the overlay text, shared with the settings window's Logo page.
  Edit kuvateksti;
  Edit kuvafontti;       // font size, "30"
  ComboBox kuvatekstiv;  // text colour (the Logo page's list)
  ComboBox logonpaikka;  // position (the Logo page's list)
  TrackBar kuvatekstil;  // transparency 0..255
  Edit Edit3, Edit4;     // text position X, Y
  // Hidden label that carries the overlay font and text for measuring.
  Label apu;
  int apu_font_size = 30;

  // Logo tab.
  Button Button3, BitBtn1;
  Edit Edit9;                   // logo file, read-only
  Edit Edit10, Edit11, Edit12;  // logo width, X, Y
  ComboBox cb2;                 // logo position
  TrackBar tb2;                 // logo transparency

  // Working state.
  Bitmap work_picture;
  std::string result_jpeg;
  Bitmap logo_picture;
  Bitmap scaled_logo;
  int rotation = 0;
  bool picture_loaded = false;
  bool processing_done = true;
  bool position_update_mode = false;
  PictureSize source_size;

  // Showing the window (the editor's "Lisää kuva"): the remembered folder once.
  void FormShow();
  // A folder chosen in the tree; paths that are not existing absolute folders are ignored.
  void swChange(const std::string& folder);
  // The file list's selection changed (tw.item_index).
  void twChange();
  void EdellinenClick();
  void SeuraavaClick();
  void twDblClick();
  void Button1Click();
  void XiButton2Click();

  // Colour tab.
  void tkirkkausChange();
  void tkontrastiChange();
  void tvaloisuusChange();
  // Left mouse button released on any track bar.
  void trackbar_released();
  void Edit6Exit();
  void Edit7Exit();
  void Edit8Exit();
  void XiButton1Click();
  void Kierra1Click();
  void Kierra2Click();

  // Text tab.
  void logonpaikkaChange();
  // Leaving or Enter in kuvateksti, kuvafontti, Edit3, Edit4, or a new colour.
  void apply_text_fields();
  void kuvatekstilChange();

  // Logo tab.
  void Button3Click();
  void BitBtn1Click();
  void Edit10Exit();
  void Edit11Exit();
  void Edit12Exit();
  void cb2Change();

  // The editor's "Lisää seuraava": true when a next file was selected and handed over.
  bool add_next();
  // The editor's title: the first file whose name without extension equals it, in any
  // letter case, is handed over.
  bool select_title(const std::string& title);
  // The selected file's full name, or empty.
  std::string selected_file() const;

  // Processing and rendering, for the handlers and the benchmark.
  void process_file();
  void render();

 private:
  void clear_picture();
  void load_folder(const std::string& folder);
  void color_field_exit(Edit& field, TrackBar& bar);
  void recompute_text_position();
  void recompute_logo_position();
  bool load_logo();
  void rebuild_scaled_logo();
  Color text_colour();
  // The decoded chosen file, kept so that turning does not decode it again.
  std::string source_file_;
  Bitmap source_;
};
