// The description window's three modes over a recording browser: the preview built from
// the listing editor, the editor page's hand-over and read-back, and print mode.
#include "html/tform6.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "editor/tform2.h"
#include "html/description_html.h"
#include "listing/list_files.h"
#include "listings/tform9.h"
#include "sales/tform8.h"
#include "test_app.h"
#include "util/files.h"

namespace {
// Fills every field the preview checks with a valid listing. The title holds <, >, & and quotes to
// test escaping, the description and payment terms carry HTML, and the delivery terms hold a CR
// LF. Increase and Deliveryprice have fewer decimals than the page shows.
void fill_valid(TForm2& e) {
  e.tyhjenna_lomake_kokonaan();
  e.Title.text = "Radio <1960> & \"description\"";
  e.Sellstyle.item_index = 0;
  e.SellstyleClick();
  e.Classification.item_index = 3;
  e.categorytext.text = "Radiot";
  e.category.text = "333";
  e.Opendays.text = "7";
  e.description.set_text("<b>Toimiva</b> title");
  e.Startprice.text = "10";
  e.Increase.text = ".5";
  e.price.text = "30";
  e.zipcode.text = "00100";
  e.Deliveryprice.text = "5.9";
  e.deliveryterms.set_text("Postitse\r\nnopeasti");
  e.paymentterms.set_text("Tilille<br>heti");
  e.Buystyle1.checked = true;
  e.Buystyle3.checked = true;
  e.Deliverystyle1.checked = true;
}

class DescriptionWindow : public ::testing::Test {
 protected:
  // t is declared first, so the app exists before editor and window bind to its forms.
  TestApp t;
  TForm2& editor = t.app->form2();
  TForm6& window = t.app->form6();

  // Creates the pictures folder under the data folder if needed, writes a four-byte file there and
  // returns its full path.
  std::string picture(const std::string& name) {
    const std::string folder = t.app->data_folder + "ilmoitustenkuvat/";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + name) << "jpeg";
    return folder + name;
  }
  // Clears the slots, fills them in order from the first one, and sets picture_count to the number
  // of names given.
  void set_slots(const std::vector<std::string>& names) {
    editor.tyhjenna_kuva();
    for (std::size_t i = 0; i < names.size(); ++i) editor.picture_files[i] = names[i];
    editor.picture_count = static_cast<int>(names.size());
  }
  // back() needs at least one recorded load, so call this only after something was loaded.
  const RecordingBrowser::Load& last_load() { return t.browser.loads.back(); }
};
}  // namespace

TEST_F(DescriptionWindow, PreviewOfFivePicturesAndEscapedFields) {
  fill_valid(editor);
  std::vector<std::string> files;
  for (int i = 1; i <= 5; ++i) files.push_back(picture("kuva " + std::to_string(i) + ".jpg"));
  // Slot 1 by full path, the others by stored name, as list files keep them.
  set_slots({files[0], "kuva 2.jpg", "kuva 3.jpg", "kuva 4.jpg", "C:\\Vanha\\kuva 5.jpg"});
  // XiButton7Click validates the listing, builds the preview page and shows it in this window
  // while the listing editor is disabled.
  editor.XiButton7Click();

  ASSERT_TRUE(window.visible);
  EXPECT_EQ(window.mode, TForm6::Mode::Preview);
  EXPECT_EQ(window.caption, "Esikatselu");
  EXPECT_EQ(window.height, 650);
  EXPECT_FALSE(editor.enabled);
  ASSERT_EQ(t.browser.loads.size(), 1u);
  const auto& load = last_load();
  EXPECT_EQ(load.kind, "html");
  // Every slot resolves to a file in the pictures folder; the stored names and even the old
  // Windows path in slot 5 lead to files[1..4].
  EXPECT_EQ(load.local_files, files);
  const std::string& page = load.content;
  // The first picture is shown 250 wide and the other four in 60-wide table cells.
  EXPECT_NE(page.find("<IMG SRC=\"" + file_url(files[0]) + "\" WIDTH=\"250\">"), std::string::npos);
  for (int i = 1; i < 5; ++i)
    EXPECT_NE(page.find(">"
                        "<IMG SRC=\"" +
                        file_url(files[static_cast<std::size_t>(i)]) + "\" WIDTH=\"60\"></TD>"),
              std::string::npos);
  EXPECT_EQ(page.find("Ei kuvaa"), std::string::npos);
  // Plain fields are escaped and replaced once; the description and terms stay HTML.
  EXPECT_NE(page.find("<H1>Radio &lt;1960&gt; &amp; &quot;description&quot;</H1>"),
            std::string::npos);
  EXPECT_NE(page.find("<P><b>Toimiva</b> title</P>"), std::string::npos);
  EXPECT_NE(page.find("<TD width=500>Postitse<br>\r\nnopeasti</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD width=500>Tilille<br>heti</TD>"), std::string::npos);
  // Increase ".5" and Deliveryprice "5.9" are shown with two decimals, as 0.50 and 5.90.
  EXPECT_NE(page.find("Minimikorotus 0.50<"), std::string::npos);
  // Buystyle1 and Buystyle3 give these two payment methods, joined by a comma.
  EXPECT_NE(page.find("<TD width=500>Tilisiirto, K\xe4teinen</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD width=500>5.90</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD width=500>Hyv\xe4</TD>"), std::string::npos);

  // Closing enables the listing editor and leaves an empty page.
  window.XiButton2Click();
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(editor.enabled);
  EXPECT_EQ(last_load().kind, "blank");
}

// Sellstyle decides which price shows: style 0 shows only the start price, 2 only buy-now and 1
// both. The "Ei kuvaa" count is five minus the slots whose file exists, so three slots with the
// second missing give 5 - 2 = 3.
TEST_F(DescriptionWindow, PreviewPricesPicturesAndMethods) {
  struct Case {
    int style;
    int pictures;  // files that exist, in slots 1..n
    bool missing_second;
    const char* start;
    const char* buy_now;
    int no_picture;
    bool cash_only;
    const char* pay;
  };
  const Case cases[] = {
      {0, 0, false, "Hinta nyt 10.00<", "Ostaheti <", 5, false, "Tilisiirto, K\xe4teinen"},
      {2, 2, false, "Hinta nyt <", "Ostaheti 30.00<", 3, true, "K\xe4teinen"},
      {1, 3, true, "Hinta nyt 10.00<", "Ostaheti 30.00<", 3, false, "Tilisiirto, K\xe4teinen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    fill_valid(editor);
    editor.Sellstyle.item_index = c.style;
    if (c.style == 2) editor.Opendays.text = "7";
    // Unchecking Buystyle1 leaves the second method alone in the list.
    if (c.cash_only) editor.Buystyle1.checked = false;
    std::vector<std::string> names;
    for (int i = 1; i <= c.pictures; ++i)
      names.push_back(c.missing_second && i == 2
                          ? "poissa.jpg"
                          : file_name_of(picture("p" + std::to_string(i) + ".jpg")));
    set_slots(names);
    std::vector<std::string> shown;
    const std::string page = editor.esikatselusivu(shown);
    EXPECT_NE(page.find(c.start), std::string::npos);
    EXPECT_NE(page.find(c.buy_now), std::string::npos);
    std::size_t count = 0;
    for (std::size_t p = page.find("Ei kuvaa"); p != std::string::npos;
         p = page.find("Ei kuvaa", p + 1))
      ++count;
    EXPECT_EQ(count, static_cast<std::size_t>(c.no_picture));
    EXPECT_NE(page.find(std::string("<TD width=500>") + c.pay + "</TD>"), std::string::npos);
  }
  // Without slots, the pictures named in the "Image" field.
  fill_valid(editor);
  editor.image.text = file_name_of(picture("a.jpg")) + ";" + file_name_of(picture("b.jpg"));
  std::vector<std::string> shown;
  editor.esikatselusivu(shown);
  EXPECT_EQ(shown.size(), 2u);
}

// Validation comes first: a blank title only shows its dialog, and nothing is loaded or shown.
TEST_F(DescriptionWindow, PreviewNeedsAValidListing) {
  fill_valid(editor);
  editor.Title.text.clear();
  editor.XiButton7Click();
  EXPECT_EQ(t.dialogs.last(), "Otsikko?");
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(t.browser.loads.empty());
}

TEST_F(DescriptionWindow, EditorGetsTheTextAndGivesItBack) {
  editor.description.set_text("12\" LP \\ <RV>\r\nrivi");
  editor.XiButton1Click();
  ASSERT_TRUE(window.visible);
  EXPECT_EQ(window.mode, TForm6::Mode::Editor);
  EXPECT_EQ(window.caption, "Muokkaa kuvausta");
  EXPECT_TRUE(window.XiPanel1.visible);
  EXPECT_FALSE(window.tulostuspaneeli.visible);
  EXPECT_FALSE(editor.enabled);
  EXPECT_EQ(last_load().kind, "editor");
  bool handed_over = false;
  // The hand-over is a script that assigns editor_text's result as a js_string literal; <RV> does
  // not count as markup, so the CR LF becomes <br>.
  for (const std::string& s : t.browser.scripts)
    if (s.find("t.value=" + js_string("12\" LP \\ <RV><br>rivi") + ";") != std::string::npos)
      handed_over = true;
  EXPECT_TRUE(handed_over);

  // Scripts other than the save script succeed without an answer. The save answer's trailing
  // newline is dropped, and its non-ASCII character comes back as a decimal reference.
  t.browser.answer = [](const std::string& script, std::string& answer) {
    if (script.find("vorkalo-save") == std::string::npos) return true;
    answer = "<p>12\" LP \\ <RV><strong>rivi</strong> \xce\xa9</p>\n";
    return true;
  };
  window.XiButton1Click();
  EXPECT_EQ(editor.description.text(), "<p>12\" LP \\ <RV><strong>rivi</strong> &#937;</p>");
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(editor.enabled);
  EXPECT_EQ(last_load().kind, "blank");
}

TEST_F(DescriptionWindow, EditorFailures) {
  editor.description.set_text("alkuper\xe4inen");
  // The page never finishes: the limit ends the wait.
  t.browser.stuck = true;
  window.avaaeditori();
  EXPECT_EQ(t.dialogs.last(), "Editorin lataaminen kest\xe4\xe4 liian kauan");
  EXPECT_GE(t.clock.tick, static_cast<std::uint32_t>(TForm6::editor_limit_ms));
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(editor.enabled);

  // The text cannot be read back: the description stays.
  t.browser.stuck = false;
  window.avaaeditori();
  // Returning false makes every script fail, the save script included, so the description keeps
  // its old text.
  t.browser.answer = [](const std::string&, std::string&) { return false; };
  window.XiButton1Click();
  EXPECT_EQ(t.dialogs.last(), "Kuvauksen p\xe4ivitt\xe4minen ei onnistunut!");
  EXPECT_EQ(editor.description.text(), "alkuper\xe4inen");
  EXPECT_TRUE(editor.enabled);

  // Without the editor package there is nothing to open.
  t.browser.editor_installed = false;
  window.avaaeditori();
  EXPECT_NE(t.dialogs.last().find("ckeditor"), std::string::npos);
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(editor.enabled);
}

TEST_F(DescriptionWindow, LeavingChangedTextAsksFirst) {
  editor.description.set_text("vanha");
  window.avaaeditori();
  bool dirty = true;
  // dirty is captured by reference, so the check script reads its value at the moment of leaving,
  // not when the hook is set.
  t.browser.answer = [&dirty](const std::string& script, std::string& answer) {
    if (script.find("vorkalo-check") != std::string::npos) answer = dirty ? "true" : "false";
    if (script.find("vorkalo-save") != std::string::npos) answer = "<p>uusi</p>";
    return true;
  };
  // Cancel stays; No leaves without saving; Yes saves.
  t.dialogs.answers = {DialogResult::Cancel};
  // When the check reports a change, losing focus asks the same question as closing does; Cancel
  // keeps the window open.
  window.FormDeactivate();
  EXPECT_TRUE(window.visible);
  EXPECT_EQ(t.dialogs.last(), "Kuvausta on muutettu. Tallennetaanko muutokset?");
  t.dialogs.answers = {DialogResult::No};
  window.XiButton2Click();
  EXPECT_FALSE(window.visible);
  EXPECT_EQ(editor.description.text(), "vanha");
  EXPECT_TRUE(editor.enabled);

  // Yes saves through the save script and then closes the window.
  window.avaaeditori();
  t.dialogs.answers = {DialogResult::Yes};
  window.FormDeactivate();
  EXPECT_FALSE(window.visible);
  EXPECT_EQ(editor.description.text(), "<p>uusi</p>");

  // Unchanged text leaves without a question.
  window.avaaeditori();
  // Set after opening, so only the check at closing sees it; a clean page closes with no dialog.
  dirty = false;
  const std::size_t asked = t.dialogs.shown.size();
  window.XiButton2Click();
  EXPECT_FALSE(window.visible);
  EXPECT_EQ(t.dialogs.shown.size(), asked);
}

// Print mode disables only its caller: 8 and 9 name form8 and form9, and 1 leaves both enabled.
// Each caller's round ends with the window closed and both forms enabled again.
TEST_F(DescriptionWindow, PrintModeDisablesItsCallerAndEditsAddresses) {
  for (int caller : {8, 9, 1}) {
    SCOPED_TRACE(caller);
    window.tulosta("<TABLE><TR><TD>Matti</TD></TR></TABLE>", caller);
    EXPECT_EQ(window.caption, "Tulostuksen esikatselu");
    EXPECT_EQ(window.height, 640);
    EXPECT_TRUE(window.tulostuspaneeli.visible);
    EXPECT_FALSE(window.XiPanel1.visible);
    EXPECT_EQ(t.app->form8().enabled, caller != 8);
    EXPECT_EQ(t.app->form9().enabled, caller != 9);
    EXPECT_EQ(last_load().kind, "html");
    EXPECT_TRUE(last_load().local_files.empty());

    // Address editing switches the page's designMode on; closing the window switches it off,
    // restores the caption and disables the button again.
    window.XiButton7.enabled = true;  // the labels' caller enables address editing
    window.XiButton7Click();
    EXPECT_EQ(window.XiButton7.caption, "Lopeta muokkaaminen");
    EXPECT_TRUE(window.address_editing());
    EXPECT_EQ(t.browser.scripts.back(), "document.designMode = 'on'");
    // Buttons 4, 5 and 6 make one print, preview and setup call each.
    window.XiButton4Click();
    window.XiButton5Click();
    window.XiButton6Click();
    window.XiButton2Click();
    EXPECT_EQ(t.browser.scripts.back(), "document.designMode = 'off'");
    EXPECT_EQ(window.XiButton7.caption, "Muokkaa osoitteita");
    EXPECT_FALSE(window.XiButton7.enabled);
    EXPECT_FALSE(window.address_editing());
    EXPECT_TRUE(t.app->form8().enabled);
    EXPECT_TRUE(t.app->form9().enabled);
  }
  // Three calls for each of the three callers make nine, in button order.
  EXPECT_EQ(t.printing.calls.size(), 9u);
  EXPECT_EQ(t.printing.calls[0], "print");
  EXPECT_EQ(t.printing.calls[1], "preview");
  EXPECT_EQ(t.printing.calls[2], "setup");
}

// The browser refuses an inline page by the length of its percent-encoded address: a table
// of 1.5 MB is over that, a page of 1.9 MB of plain letters is not. The file holds buyers'
// addresses and is the user's only.
TEST_F(DescriptionWindow, PagesGoThroughAFileByTheirEncodedSize) {
  // Rows 1 to 5000 get six address cells each; row 0 stays unset.
  Grid table;
  table.set_col_count(6);
  table.set_row_count(5001);
  for (int r = 1; r <= 5000; ++r)
    for (int c = 0; c < 6; ++c)
      table.set_cell(c, r, "Kotikatu " + std::to_string(r * 10 + c) + ", 00100 Helsinki");
  const std::string big_table = CreateHTML(table);
  ASSERT_GT(big_table.size(), 1024u * 1024u);
  // The page is between 1 MiB and inline_page_limit, so its own length would allow the inline
  // route; only its encoded length sends it to a file.
  ASSERT_LT(big_table.size(), TForm6::inline_page_limit);
  const std::string letters = "<p>" + std::string(1900 * 1024, 'a') + "</p>";
  const struct {
    const std::string& page;
    const char* kind;
  } cases[] = {{big_table, "file"}, {letters, "html"}};
  for (const auto& c : cases) {
    window.tulosta(c.page, 8);
    const auto load = last_load();
    EXPECT_EQ(load.kind, c.kind) << c.page.size();
    if (load.kind == "file") {
      struct stat st {};
      ASSERT_EQ(::stat(load.content.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    window.XiButton2Click();
  }
}

TEST_F(DescriptionWindow, LargePagesGoThroughAFile) {
  std::string big = "<HTML><BODY>";
  while (big.size() <= TForm6::inline_page_limit) big += "<P>rivi \xe4</P>\r\n";
  window.tulosta(big, 9);
  const auto load = last_load();
  ASSERT_EQ(load.kind, "file");
  // The temporary file is registered as the page's only local file.
  EXPECT_EQ(load.local_files, std::vector<std::string>{load.content});
  std::string bytes;
  ASSERT_TRUE(read_file(load.content, bytes));
  // The file starts with the UTF-8 byte order mark, and single-byte letters are written in UTF-8.
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(bytes.substr(3, 16), "<HTML><BODY><P>r");
  EXPECT_NE(bytes.find("rivi \xc3\xa4"), std::string::npos);
  window.XiButton2Click();
  // Closing the window deletes the file.
  EXPECT_FALSE(file_exists(load.content));
}
