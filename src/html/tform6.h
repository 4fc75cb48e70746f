#pragma once
// TForm6: the description editor and preview.
#include <string>
#include <vector>

#include "app/form.h"
#include "util/controls.h"

class TForm6 : public Form {
 public:
  explicit TForm6(App& app);

  enum class Mode { None, Editor, Preview, Print };
  Mode mode = Mode::None;

  // Editor mode: bottom panel.
  Panel XiPanel1;
  Button XiButton1;  // "Tallenna"
  Button XiButton2;  // "Peruuta"
  Label led1, led2;  // kept hidden: the editor page comes with the program
  // Print mode: top panel.
  Panel tulostuspaneeli;
  Button XiButton4;  // "Tulosta"
  Button XiButton5;  // "Tulostuksen esikatselu"
  Button XiButton6;  // "Sivun asetukset"
  Button XiButton7;  // "Muokkaa osoitteita" / "Lopeta muokkaaminen"; enabled by the caller
  std::string XiButton7_hint;
  Button XiButton3;  // "Sulje"
  // The preview page with its placeholders.
  Memo Memo1;
  // Raised when the window should be centred on the screen; the view clears it.
  bool centre = false;

  // Editor mode with the listing editor's description.
  void avaaeditori();
  // Preview mode: the page, which may show the given local picture files.
  void esikatsele(const std::string& html, const std::vector<std::string>& pictures = {});
  // Print mode: caller 8 disables the sold and bought window, 9 the open listings window.
  void tulosta(const std::string& html, int caller);
  // Shows an HTML text; pages too large to show inline go through a temporary file.
  void WBLoadHTML(const std::string& html, const std::vector<std::string>& pictures = {});
  // Runs a script in the program's own world and waits for it; false on an error or when
  // it gave no answer in time. The answer is UTF-8.
  bool ExecuteScript(const std::string& script, std::string* answer = nullptr);

  void XiButton1Click();  // "Tallenna"
  void XiButton2Click();  // "Peruuta", "Sulje"
  void XiButton4Click();  // "Tulosta"
  void XiButton5Click();  // "Tulostuksen esikatselu"
  void XiButton6Click();  // "Sivun asetukset"
  void XiButton7Click();  // "Muokkaa osoitteita"
  // Another window of the program became active (not this window's own dialogs).
  void FormDeactivate();
  // While addresses are edited, Enter stays out of the page.
  bool address_editing() const;

  // Limits of the waits, in milliseconds.
  static constexpr int page_limit_ms = 5000;
  static constexpr int editor_limit_ms = 40000;
  static constexpr int script_limit_ms = 5000;
  // Pages whose inline address would be longer go through a temporary file.
  static constexpr std::size_t inline_page_limit = 2 * 1024 * 1024;

 protected:
  bool FormCloseQuery() override;
  void FormClose() override;

 private:
  // Waits while the browser loads; false when the limit was reached.
  bool wait_loading(int limit_ms);
  void set_mode(Mode m, const std::string& caption, int height);
  bool editor_dirty();
  // Reads the editor's text into the listing editor; false when it could not be read.
  bool save_description();
  void leave_editor();
  void remove_page_file();
  std::string page_file_;
};
