/*
 * Drives one browser window in three modes: editing a listing description, previewing a page, and
 * print preview. Each mode disables the window that opened it. FormClose re-enables all three such
 * windows, clears the page and deletes any temporary page file. The editor page is reached only
 * through ExecuteScript, which polls the browser while pumping events. The page answers through
 * data- attributes on the document element, which it sets after custom events. Text moves into the
 * page on opening, and back through save_description on Tallenna or on a confirmed close.
 */
#include "html/tform6.h"

#include "app/app.h"
#include "editor/tform2.h"
#include "html/description_html.h"
#include "listings/tform9.h"
#include "sales/tform8.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
constexpr int window_width = 820;

// The editor page listens for these events from the program's world; the text travels in
// the element "description" that the editor is bound to.
std::string editor_ready_script() {
  return "document.documentElement.getAttribute('data-editor-ready') === '1'";
}
std::string editor_loaded_script() {
  return "document.documentElement.getAttribute('data-editor-loaded') === '1'";
}
// The text is embedded through js_string, and the loaded flag is removed before the load event, so
// a later poll of editor_loaded_script succeeds only once the page has taken this text.
std::string editor_set_script(const std::string& text) {
  return "(function(){var t=document.getElementById('description');t.value=" + js_string(text) +
         ";document.documentElement.removeAttribute('data-editor-loaded');"
         "document.dispatchEvent(new Event('vorkalo-load'));return true;})()";
}
// The save event asks the page to store its content in the element first. A missing element or an
// unset saved flag throws, so ExecuteScript reports failure instead of returning old text.
std::string editor_get_script() {
  return "(function(){document.dispatchEvent(new Event('vorkalo-save'));"
         "var t=document.getElementById('description');"
         "if(!t||document.documentElement.getAttribute('data-editor-saved')!=='1')"
         "throw new Error('no editor');return t.value;})()";
}
std::string editor_dirty_script() {
  return "(function(){document.dispatchEvent(new Event('vorkalo-check'));"
         "return document.documentElement.getAttribute('data-editor-dirty') === '1';})()";
}
}  // namespace

TForm6::TForm6(App& app) : Form(app) {
  caption = "";
  XiPanel1.visible = false;
  XiButton1 = make_button("Tallenna");
  XiButton2 = make_button("Peruuta");
  led1.caption = "Lataa editori omalle koneelle";
  led1.visible = false;
  led2.visible = false;
  tulostuspaneeli.visible = false;
  XiButton4 = make_button("Tulosta");
  XiButton5 = make_button("Tulostuksen esikatselu");
  XiButton6 = make_button("Sivun asetukset");
  XiButton7 = make_button("Muokkaa osoitteita", false);
  XiButton7_hint = "Muokkaus tilassa osoitteita voi tarvittaessa muuttaa";
  XiButton3 = make_button("Sulje");
  Memo1.set_text(preview_template());
  Memo1.visible = false;
  app.note_created("TForm6");
}

// Tick differences are unsigned, so the elapsed time stays right even if the tick counter wraps.
// The result is the loading state at the end, not whether the limit was reached.
bool TForm6::wait_loading(int limit_ms) {
  Browser& b = app().browser();
  Clock& clock = app().clock();
  const std::uint32_t start = clock.tick_count();
  while (b.loading() && clock.tick_count() - start < static_cast<std::uint32_t>(limit_ms)) {
    app().pump().run();
    if (b.loading()) clock.sleep_ms(10);
  }
  return !b.loading();
}

// The answer is checked both before and after pumping events, so one that arrives during the pump
// is taken without the 10 ms sleep. On timeout this returns false and leaves answer untouched;
// answer is written only when the script succeeded.
bool TForm6::ExecuteScript(const std::string& script, std::string* answer) {
  Browser& b = app().browser();
  Clock& clock = app().clock();
  b.start_script(script);
  std::string text;
  bool ok = false;
  const std::uint32_t start = clock.tick_count();
  for (;;) {
    if (b.script_answered(text, ok)) break;
    if (clock.tick_count() - start >= static_cast<std::uint32_t>(script_limit_ms)) return false;
    app().pump().run();
    if (b.script_answered(text, ok)) break;
    clock.sleep_ms(10);
  }
  if (ok && answer) *answer = text;
  return ok;
}

void TForm6::remove_page_file() {
  if (!page_file_.empty()) delete_file(page_file_);
  page_file_.clear();
}

void TForm6::WBLoadHTML(const std::string& html, const std::vector<std::string>& pictures) {
  Browser& b = app().browser();
  // Any file from the previous page is deleted first, so the window keeps at most one temporary
  // page file.
  remove_page_file();
  // The browser takes a page inline as an address of at most 2 MiB, percent-encoded;
  // larger pages go through a file of their own, UTF-8 with a byte-order mark so that a
  // charset line in the page does not count. Pages of sales hold buyers' addresses: the
  // file is the user's only.
  const std::string utf8 = cp1252_to_utf8(html);
  // The size is measured on the UTF-8 form, which is what the file would hold; the inline path
  // still passes the original text.
  if (inline_page_address_size(utf8) > inline_page_limit) {
    const std::string file =
        app().temp_folder + "vorkalo_sivu_" + nocache(app().random()) + ".html";
    if (write_private_file_atomic(file, "\xEF\xBB\xBF" + utf8)) {
      page_file_ = file;
      std::vector<std::string> allowed = pictures;
      allowed.push_back(file);
      b.load_file(file, allowed);
      wait_loading(page_limit_ms);
      return;
    }
    // When the file cannot be written, the page is still shown inline, whatever its size.
    app().virhelogi("Sivun tilap\xe4istiedostoa ei voitu kirjoittaa: " + file);
  }
  b.load_html(html, pictures);
  wait_loading(page_limit_ms);
}

void TForm6::set_mode(Mode m, const std::string& title, int h) {
  mode = m;
  caption = title;
  width = window_width;
  height = h;
  // The mode chooses between the editor panel and the print panel; Preview shows neither.
  XiPanel1.visible = m == Mode::Editor;
  tulostuspaneeli.visible = m == Mode::Print;
  centre = true;
}

// ---- editor ----

void TForm6::avaaeditori() {
  App& a = app();
  TForm2& editor = a.form2();
  set_mode(Mode::Editor, "Muokkaa kuvausta. Odota editorin latautumista..", 600);
  BringToFront();
  // The listing editor stays disabled until leave_editor or FormClose enables it again.
  editor.enabled = false;
  led1.visible = led2.visible = false;
  const Browser::EditorLoad load = a.browser().load_editor();
  if (load != Browser::EditorLoad::started) {
    // A browser that could not start has given its own message: one is enough.
    if (load == Browser::EditorLoad::not_installed)
      a.dialogs().show_message(
          "Kuvauseditoria ei l\xf6ytynyt. Asenna ckeditor-paketti, niin kuvausta voi muokata "
          "editorissa.");
    leave_editor();
    return;
  }
  // The page and then its editor instance must be ready within the limit.
  Clock& clock = a.clock();
  // A single start time is shared by the page load and the readiness poll, so the editor limit
  // covers both waits together rather than each one.
  const std::uint32_t start = clock.tick_count();
  bool ready = wait_loading(editor_limit_ms);
  std::string answer;
  while (ready) {
    if (ExecuteScript(editor_ready_script(), &answer) && answer == "true") break;
    if (clock.tick_count() - start >= static_cast<std::uint32_t>(editor_limit_ms)) ready = false;
    a.pump().run();
    clock.sleep_ms(10);
  }
  if (!ready) {
    a.dialogs().show_message("Editorin lataaminen kest\xe4\xe4 liian kauan");
    leave_editor();
    return;
  }
  caption = "Muokkaa kuvausta";
  // The result is not checked; the loop below waits at most script_limit_ms for the page to
  // confirm, and the window stays in editor mode either way.
  ExecuteScript(editor_set_script(editor_text(editor.description.text())));
  // The editor takes the text in a moment; its changed-flag counts from then.
  const std::uint32_t set_at = clock.tick_count();
  while (clock.tick_count() - set_at < static_cast<std::uint32_t>(script_limit_ms)) {
    if (ExecuteScript(editor_loaded_script(), &answer) && answer == "true") break;
    a.pump().run();
    clock.sleep_ms(10);
  }
  a.browser().focus();
}

// Every exit from editor mode comes here, including failed starts, and re-enables the listing
// editor.
void TForm6::leave_editor() {
  app().form2().enabled = true;
  mode = Mode::None;
  Hide();
}

bool TForm6::save_description() {
  std::string text;
  // The description is replaced only after the text was read, so a failed read leaves it
  // unchanged.
  if (!ExecuteScript(editor_get_script(), &text)) return false;
  app().form2().description.set_text(from_editor(text));
  return true;
}

// "Tallenna"
void TForm6::XiButton1Click() {
  if (!save_description()) {
    app().dialogs().show_message("Kuvauksen p\xe4ivitt\xe4minen ei onnistunut!");
    leave_editor();
    return;
  }
  leave_editor();
  app().browser().clear();
}

// A failed or unanswered script counts as unchanged, so FormCloseQuery then lets the window close
// without asking.
bool TForm6::editor_dirty() {
  std::string answer;
  return ExecuteScript(editor_dirty_script(), &answer) && answer == "true";
}

// ---- preview and print ----

void TForm6::esikatsele(const std::string& html, const std::vector<std::string>& pictures) {
  set_mode(Mode::Preview, "Esikatselu", 650);
  app().form2().enabled = false;
  BringToFront();
  WBLoadHTML(html, pictures);
  app().browser().focus();
}

// Any caller other than 8 or 9 disables no window; FormClose re-enables both regardless.
void TForm6::tulosta(const std::string& html, int caller) {
  App& a = app();
  set_mode(Mode::Print, "Tulostuksen esikatselu", 640);
  if (caller == 9) a.form9().enabled = false;
  if (caller == 8) a.form8().enabled = false;
  BringToFront();
  WBLoadHTML(html);
  a.browser().focus();
}

// "Peruuta"
void TForm6::XiButton2Click() { Close(); }

// "Tulosta"
void TForm6::XiButton4Click() { app().printing().print(); }

// "Tulostuksen esikatselu"
void TForm6::XiButton5Click() { app().printing().print_preview(); }

// "Sivun asetukset"
void TForm6::XiButton6Click() { app().printing().page_setup(); }

// "Muokkaa osoitteita"
void TForm6::XiButton7Click() {
  // The caption doubles as the on/off state; address_editing and FormClose read it the same way.
  const bool start = XiButton7.caption != "Lopeta muokkaaminen";
  XiButton7.caption = start ? "Lopeta muokkaaminen" : "Muokkaa osoitteita";
  ExecuteScript(start ? "document.designMode = 'on'" : "document.designMode = 'off'");
}

bool TForm6::address_editing() const {
  return visible && XiButton7.caption == "Lopeta muokkaaminen";
}

void TForm6::FormDeactivate() {
  if (visible) Close();
}

// ---- closing ----

bool TForm6::FormCloseQuery() {
  // The engine is still drawing this page for the printer: it must stay as it is.
  if (app().printing().busy()) return false;
  // Only editor mode with changes asks. Yes closes only if the text was saved, No discards the
  // changes, and Cancel or any other answer keeps the window open.
  if (mode != Mode::Editor || !editor_dirty()) return true;
  switch (app().dialogs().message("Kuvausta on muutettu. Tallennetaanko muutokset?",
                                  DialogButtons::YesNoCancel)) {
    case DialogResult::Yes:
      if (save_description()) return true;
      app().dialogs().show_message("Kuvauksen p\xe4ivitt\xe4minen ei onnistunut!");
      return false;
    case DialogResult::No:
      return true;
    default:
      return false;
  }
}

void TForm6::FormClose() {
  App& a = app();
  a.form2().enabled = true;
  a.form9().enabled = true;
  a.form8().enabled = true;
  if (XiButton7.caption == "Lopeta muokkaaminen") {
    XiButton7.caption = "Muokkaa osoitteita";
    ExecuteScript("document.designMode = 'off'");
  }
  // The caller enables this button again for pages whose addresses may be edited.
  XiButton7.enabled = false;
  mode = Mode::None;
  a.browser().clear();
  // The page is emptied and its load awaited before the temporary file is deleted, so the browser
  // has left that file first.
  wait_loading(page_limit_ms);
  remove_page_file();
}
