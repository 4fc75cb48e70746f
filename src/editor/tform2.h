#pragma once
// TForm2: the listing editor.
#include <string>
#include <utility>
#include <vector>

#include "app/form.h"
#include "app/scanner.h"
#include "editor/item_document.h"
#include "listing/listing_row.h"
#include "pictures/picture_files.h"
#include "util/controls.h"

// The editor's save refused while a run works on the list it would write into.
inline constexpr const char* save_during_run =
    "Listaan ei voi tallentaa ilmoittamisen aikana.\r\rTallenna muutokset, kun ilmoittaminen "
    "on p\xe4\xe4ttynyt.";

class TForm2 : public Form {
 public:
  explicit TForm2(App& app);

  // The category list, built into the program: one line per category (Part of the chooser).
  Memo osastolista;

  // Listing fields, each with its label.
  Label Title_label, Quantity_label, categorytext_label, Opendays_label, description_label,
      Startprice_label, Increase_label, price_label, Classification_label, zipcode_label,
      Deliveryprice_label, deliveryterms_label, paymentterms_label, Buystyle_label,
      Deliverystyle_label, Minfbvalue_label, alv_label;
  Edit Title;
  RadioGroup Sellstyle;
  Edit Quantity;
  Edit categorytext;
  Edit category;
  Edit Opendays;
  Memo description;
  Edit Startprice, Increase, price;
  ComboBox Classification;
  CheckBox islocationabroad;
  Edit zipcode;
  Edit Deliveryprice;
  Memo deliveryterms, paymentterms;
  CheckBox Buystyle1, Buystyle2, Buystyle3, Buystyle4, Buystyle5, Buystyle6;
  CheckBox Deliverystyle1, Deliverystyle2, Deliverystyle3, Deliverystyle4, Deliverystyle5;
  Edit Minfbvalue;
  CheckBox Useauth;
  CheckBox hintaehdotus;
  Edit alv;
  CheckBox marginaltax;
  Edit image;

  // The caret and selection of `description`, as byte offsets into description.text().
  int description_sel_start = 0;
  int description_sel_length = 0;

  // Picture slots (slot i is index i-1) and the picture area.
  PictureSlots picture_files, picture_urls;
  int picture_count = 0;
  int current_picture = 0;
  Panel XiPanel3;            // picture area; its caption shows behind the preview
  Panel Image1;              // the preview
  std::string preview_file;  // the file shown in the preview, empty when none
  PreviewPicture preview;    // the preview's picture, fitted to 400 x 300
  int preview_version = 0;   // changes whenever the preview's picture changes
  Label Kuvatieto;
  Button Valitsekuva, seuraavakuva, tyhjennakuva, taakse, eteen, tw;

  // Buttons.
  Button XiButton4;  // "Lisää kohde listaan" / "Tallenna muutokset"
  Button XiButton5;  // "Lopeta kohteiden luominen" / "Poistu tallentamatta"
  Button XiButton8;  // "Tyhjennä lomake"
  // Templates, fetching a listing, preview and HTML editor, counter: inert here.
  Button XiButton2, XiButton3, XiButton6, XiButton7, XiButton1;
  ListBox ListBox1;
  CheckBox lp;
  Label vakiop1;
  Label Label23;  // "Lisää kävijälaskuri"

  // Notice panel and its countdown.
  Panel paneeli;
  Timer Timer1;
  int countdown = 0;

  // Pop-up menu of `description`.
  MenuItem Kopioi1, Leikkaa1, Liita1;
  MenuItem aijaa1, ai1, imgur1, ih0, ih1, tuvorakuva1, hk1, hk2, tunnukset, Omakotisivu1, os0, os1;
  MenuItem Muutkohteet1, Muutkohteetosastossa1, Kavijalaskuri1;

  // Field checks, run when a field loses the focus (red font when not acceptable).
  void QuantityExit();
  void OpendaysExit();
  void StartpriceExit();
  void priceExit();
  void DeliverypriceExit();
  void IncreaseExit();
  void MinfbvalueExit();
  void alvExit();
  void zipcodeExit();
  void TitleExit();
  // Entering a numeric field resets its font to black.
  static void numeric_enter(Edit& field);
  void SellstyleClick();
  void SellstyleExit();
  void islocationabroadClick();
  void FormActivate();

  // Leave-field normalisation of every filled field, after the fields were set by code.
  void kenttienmuutos();
  // True when the listing may be saved; shows the first failing rule's message.
  bool tarkistakentat();
  void XiButton4Click();  // save
  void XiButton5Click();  // close without saving
  void XiButton8Click();  // empty the whole form
  void tyhjennalomake();
  void tyhjenna_lomake_kokonaan();
  void tyhjenna_kuva();
  void tarkistapainikkeet();

  // Picture slots and the picture area (tform2_pictures.cpp).
  // Shows a stored picture name in the preview; the file found, or empty (preview kept).
  std::string lataakuva(const std::string& name);
  void clear_preview();
  void kuvalisatty();
  void vaihda_kuvaa(int n);
  void eteenClick();
  void taakseClick();
  void ValitsekuvaClick();
  void seuraavakuvaClick();
  void tyhjennakuvaClick();
  void imageEnter();
  void imageExit();
  // Click on the preview: downloads the shown slot's picture when it has only an address.
  void Image1Click();
  // Files dropped on the picture area, in drop order.
  void XiPanel3DropFiles(const std::vector<std::string>& files);
  // A downloaded picture into slot n (1..5); shown when slot n is shown or none is.
  void take_picture_file(int n, const std::string& file);

  // A picture download or a host upload under way. Meanwhile the commands that would save,
  // clear or replace the listing or its pictures are off and refused, so the result cannot
  // land in another listing; closing the editor stops the transfer and drops its result.
  class Transfer {
   public:
    explicit Transfer(TForm2& editor);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // True when the editor was closed meanwhile: the result belongs to no listing now.
    bool cancelled() const { return editor_.transfer_cancelled_; }

   private:
    TForm2& editor_;
    std::vector<std::pair<Control*, bool>> enabled_;
  };
  bool transfer_running() const { return transfer_depth_ > 0; }

  void naytapaneeli(const std::string& text, int seconds);
  void Timer1Timer();

  // HTML into the description at the caret, through the clipboard.
  void insert_into_description(const std::string& text);
  void ensure_html_breaks();

  // Extra pictures on picture hosts (tform2_hosts.cpp).
  int upload_mode = 0;
  // Progress of a host run, shrinking and then sending, with its stop button.
  Panel lahetys;
  Label lahetysotsikko;
  ProgressBar lahetysprogress;
  Button lahetysstop;
  void lahetysstopClick();
  void Lisakuvaaijaa();
  void Lisakuva(bool large);
  void tuvorakuva2(bool large);
  void kotisivu(bool large);
  void tunnuksetClick();
  // "Lisää muut kohteet linkki" (in_category false) and "Muut kohteet tässä osastossa".
  void MuutkohteetClick(bool in_category);

  // Scanner (tform2_scanner.cpp): "Skanneri" lists the devices into the scan dialog, whose
  // "Skannaa" scans one picture into the next slot; "Peruuta" cancels a scan under way or
  // closes the dialog.
  Panel skannaus;  // the dialog; caption is its title
  Label skannerit_label, vari_label, tarkkuus_label, skannaustila;
  ListBox skannerit;
  std::vector<ScannerDevice> scanner_devices;  // behind the items of skannerit
  ComboBox vari;                               // "Värit", "Harmaasävy", "Mustavalko"
  ComboBox tarkkuus;                           // dpi
  ProgressBar skannausprogress;
  Button skannaa, peruutaskannaus;
  bool scanning = false;
  void twClick();
  void skannaaClick();
  void peruutaskannausClick();

  // Shows the category chooser in front (click or Enter in categorytext or category).
  void categoryClick();
  void categoryKeyPress(char key);
  // Ctrl+A in description.
  void select_all_description();
  void Kopioi1Click();
  void Leikkaa1Click();
  void Liita1Click();

  // Preview, HTML editor and visitor counter (tform2_html.cpp).
  void XiButton7Click();  // "Esikatsele"
  void XiButton1Click();  // "Muokkaa editorissa"
  void Label23Click();    // "Lisää kävijälaskuri"
  void laskuriClick();
  // The preview page of the fields; `pictures` gets the picture files it shows.
  std::string esikatselusivu(std::vector<std::string>& pictures);

  // Templates (tform2_templates.cpp). template_files holds the real file name of each
  // ListBox1 item.
  std::vector<std::string> template_files;
  std::string template_folder() const;
  void lataapohja(const std::string& path);
  void vakiopohjat();
  void XiButton3Click();  // "Tallenna ilmoituspohjaksi"
  void XiButton2Click();  // "Avaa ilmoituspohja"
  void ListBox1Click();
  void ListBox1Delete();            // Delete key in ListBox1
  void load_default_template();     // a new listing starts from "vakio" or the selected one
  void reload_selected_template();  // after an added listing, when lp is checked

  // Loading a listing from the marketplace (tform2_fetch.cpp).
  ParsedListing parsed_listing;
  PictureLists item_pictures;  // split_url / split_id of the last item document
  // "true" when the listing was read and the fields filled, else empty.
  std::string haekohde(const std::string& number, bool cache_breaker);
  void XiButton6Click();  // "Hae tiedot kohteesta"

  // Captions of the two modes.
  void set_new_listing_mode();
  void set_edit_mode();

 protected:
  void FormClose() override;

 private:
  std::string image_entered_text_;
  int transfer_depth_ = 0;
  bool transfer_cancelled_ = false;
  bool scan_cancel_ = false;
  void init_scanner_controls();
  void init_host_progress();
  void init_controls();
  bool buy_now() const { return Sellstyle.item_index == 2; }
  bool fail(const std::string& message);
  void replace_description_selection(const std::string& text);
};

// Price text with two decimals for display: "5" -> "5.00", ".5" -> "0.50", "5.5" -> "5.50".
std::string lisaa_desimaalit(const std::string& text);
// A plain-text description with HTML line breaks: every CR becomes "<br>" + CR unless the
// text already has "<br>" or "<p>".
std::string with_html_breaks(const std::string& description);
// The "other listings" paragraph of the description.
std::string muut_kohteet_html(const std::string& www_base, const std::string& seller_number,
                              const std::string& category_id, bool in_category);
