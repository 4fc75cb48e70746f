/*
 * Tests the listing-template file format and how the editor uses templates. The free functions
 * read_template, write_template and the name helpers are checked first, on strings and on a
 * fixture file. The Templates fixture then writes files into the editor's template_folder and
 * drives TForm2 and TForm1 handlers to load, save, list, delete and pick templates. Saving goes
 * through XiButton3Click, which takes its file name from an entry queued in t.dialogs.files;
 * overwrite and delete confirmations take answers queued in t.dialogs.answers, so both must be
 * pushed before the click that needs them.
 */
#include "editor/templates.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor/tform2.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "test_paths.h"
#include "util/files.h"

namespace {

// A read failure marks the test failed but the test goes on, so the later comparisons fail too.
std::string fixture(const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(read_file(std::string(VORKALO_FIXTURES) + "/templates/" + name, bytes));
  return bytes;
}

// A round trip: CRLF breaks, single-byte text and the six flags must survive read_template then
// write_template unchanged.
TEST(TemplateFormat, WindowsFileIsWrittenBackByteForByte) {
  const std::string bytes = fixture("windows.ilm");
  const ListingTemplate t = read_template(bytes);
  EXPECT_EQ(t.title, "Kes\xe4renkaat 4 kpl");
  EXPECT_EQ(t.description,
            "Hyv\xe4t renkaat, urasyvyys 6 mm.\r\n\r\nNouto Tampereelta \x96 tai postitse.");
  EXPECT_EQ(t.deliveryterms, "Postitus Matkahuollon kautta.\r\nNouto sovittaessa.");
  // Index 0 holds Buystyle1 and index 5 Buystyle6, as the prefix case below also shows.
  EXPECT_EQ(t.buystyle, (std::array<bool, 6>{true, false, true, false, false, false}));
  EXPECT_FALSE(t.hintaehdotus);
  EXPECT_EQ(write_template(t), bytes);
}

// Each case parses a text and checks one predicate; what is printed when it fails.
TEST(TemplateFormat, ReaderRules) {
  struct Case {
    std::string text;
    std::function<bool(const ListingTemplate&)> holds;
    const char* what;
  } cases[] = {
      {"Title:a\nTitle:b\n", [](auto& t) { return t.title == "b"; }, "a later line wins"},
      {"deliveryTerms:a\r\nDeliveryother:b\r\n", [](auto& t) { return t.deliveryterms == "b"; },
       "Deliveryother is another name for the delivery terms"},
      {"Deliveryother:b\rdeliveryTerms:a\r", [](auto& t) { return t.deliveryterms == "a"; },
       "CR line ends, and the later of the two names wins"},
      {"title:x\n Title:y\n", [](auto& t) { return t.title.empty(); },
       "keys are case-sensitive and start the line"},
      {"Location:Tampere\n", [](auto& t) { return t.title.empty() && t.zipcode.empty(); },
       "Location is read and not used"},
      {"", [](auto& t) { return t.hintaehdotus && !t.useauth && t.quantity.empty(); },
       "no line: offers allowed"},
      {"Hintaehdotus:1\n", [](auto& t) { return t.hintaehdotus; }, "offers allowed"},
      {"Hintaehdotus:0\n", [](auto& t) { return !t.hintaehdotus; }, "only :0 clears offers"},
      {"Buystyle6:1x\nUseauth:10\n", [](auto& t) { return t.buystyle[5] && t.useauth; },
       "boxes go by the prefix"},
      {"Alv:24/10\n", [](auto& t) { return t.alv == "24"; }, "VAT cut at the slash"},
      {"Description:a<RV>b<RV>\n", [](auto& t) { return t.description == "a\r\nb\r\n"; },
       "line breaks"},
  };
  // Parsing starts fresh per case, so nothing carries over between texts.
  for (const Case& c : cases) EXPECT_TRUE(c.holds(read_template(c.text))) << c.what;
}

TEST(TemplateFormat, Names) {
  // ".ilm" is added unless the name already ends with it in any case; ".ilmoitus" does not count,
  // so it gets the suffix too.
  EXPECT_EQ(template_save_name("/t/vakio"), "/t/vakio.ilm");
  EXPECT_EQ(template_save_name("/t/Vakio.ILM"), "/t/Vakio.ILM");
  EXPECT_EQ(template_save_name("/t/kev\xe4t.ilmoitus"), "/t/kev\xe4t.ilmoitus.ilm");
  EXPECT_EQ(template_display_name("kev\xe4t.ilmoitus.ilm"), "kev\xe4t.ilmoitus");
  EXPECT_EQ(template_display_name("Pohja.ILM"), "Pohja");
  // "/" and ":" each become "_", the space is kept, and ".ilm" is appended.
  EXPECT_EQ(template_proposed_name("Kellot/korut: muut"), "Kellot_korut_ muut.ilm");
  // With 6 classes, "3" maps to 3, while "9" is out of range and a non-number both give -1.
  EXPECT_EQ(template_condition_index("3", 6), 3);
  EXPECT_EQ(template_condition_index("9", 6), -1);
  EXPECT_EQ(template_condition_index("hyv\xe4", 6), -1);
}

class Templates : public ::testing::Test {
 protected:
  TestApp t;
  TForm1& main = t.app->form1();
  TForm2& e = t.app->form2();
  std::string folder = e.template_folder();

  void SetUp() override { create_folder(folder); }
  void put(const std::string& name, const std::string& text) {
    // ASSERT in a void helper only leaves the helper, so the calling test carries on.
    ASSERT_TRUE(write_file_atomic(folder + name, text));
  }
  std::string contents(const std::string& name) {
    std::string bytes;
    // A missing file gives an empty string, which the comparisons then catch.
    read_file(folder + name, bytes);
    return bytes;
  }
  void save_as(const std::string& name) {
    t.dialogs.files.push_back({true, folder + name, 1});
    e.XiButton3Click();
  }
};

// Keys missing from the file reset their fields: Quantity goes back to "1" and Opendays is
// emptied, whatever they held before. Sellstyle:3 selects item 2, the unknown category 99999 keeps
// its number with the default category text, and Alv:10/5 becomes "10".
TEST_F(Templates, LoadingFillsTheFields) {
  e.Title.text = "vanha";
  e.Quantity.text = "7";
  put("t.ilm",
      "Sellstyle:3\r\nTitle:Uusi\r\nCategory:99999\r\nClassification:kunto\r\nZipcode:33100\r\n"
      "Description:a<RV>b\r\nAlv:10/5\r\nBuystyle1:1\r\n");
  e.lataapohja(folder + "t.ilm");
  EXPECT_EQ(main.viimeisin_pohja, folder + "t.ilm");
  EXPECT_EQ(e.Sellstyle.item_index, 2);
  EXPECT_EQ(e.Title.text, "Uusi");
  EXPECT_EQ(e.Quantity.text, "1");  // no Quantity line: the cleared value
  EXPECT_EQ(e.Opendays.text, "");   // no Opendays line: emptied
  EXPECT_EQ(e.categorytext.text, "Valitse");
  EXPECT_EQ(e.category.text, "99999");
  EXPECT_EQ(e.Classification.item_index, 0);  // a condition that is no number is skipped
  EXPECT_EQ(e.zipcode.text, "33100");         // and the rest is still read
  EXPECT_EQ(e.description.text(), "a\r\nb");
  EXPECT_EQ(e.alv.text, "10");
  EXPECT_TRUE(e.Buystyle1.checked);
  EXPECT_TRUE(e.hintaehdotus.checked);
  EXPECT_TRUE(t.dialogs.shown.empty());
}

// The save writes the two-line description as one line with <RV> marks and lists "radio" selected;
// after clearing, ListBox1Click reloads every field, and the category name is looked up from 1074.
TEST_F(Templates, SavedFieldsComeBackAndTheFileKeepsOneLinePerField) {
  e.tyhjennalomake();
  e.Title.text = "Radio";
  e.Sellstyle.item_index = 2;
  e.Quantity.text = "3";
  e.category.text = "1074";
  e.description.set_text("eka rivi\r\ntoka rivi");
  e.Classification.item_index = 4;
  e.Deliverystyle3.checked = true;
  e.hintaehdotus.checked = false;
  save_as("radio");
  const std::string text = contents("radio.ilm");
  EXPECT_NE(text.find("\r\nDescription:eka rivi<RV>toka rivi\r\n"), std::string::npos);
  EXPECT_EQ(e.ListBox1.items, std::vector<std::string>{"radio"});
  EXPECT_EQ(e.ListBox1.item_index, 0);

  e.tyhjennalomake();
  e.ListBox1Click();
  EXPECT_EQ(e.Title.text, "Radio");
  EXPECT_EQ(e.Quantity.text, "3");
  EXPECT_EQ(e.categorytext.text, "Navigaattorit");
  EXPECT_EQ(e.description.text(), "eka rivi\r\ntoka rivi");
  EXPECT_EQ(e.Classification.item_index, 4);
  EXPECT_TRUE(e.Deliverystyle3.checked);
  EXPECT_FALSE(e.hintaehdotus.checked);
}

TEST_F(Templates, WindowsTemplateThroughTheEditor) {
  const std::string bytes = fixture("windows.ilm");
  put("renkaat.ilm", bytes);
  e.lataapohja(folder + "renkaat.ilm");
  save_as("takaisin.ilm");
  // The picture it names is not in the pictures folder here, so the editor has none.
  std::string expected = bytes;
  const std::string image = "Image:E:\\Kuvat\\renkaat.jpg";
  expected.replace(expected.find(image), image.size(), "Image:");
  EXPECT_EQ(contents("takaisin.ilm"), expected);
}

// With answer No the file and the ListBox1 selection stay as they were; the second save, answered
// Yes, replaces the title line.
TEST_F(Templates, OverwriteAsksAndNoKeepsTheOldFile) {
  put("a.ilm", "Title:vanha\r\n");
  put("b.ilm", "Title:b\r\n");
  e.vakiopohjat();
  e.ListBox1.item_index = 1;
  e.Title.text = "uusi";
  t.dialogs.answers.push_back(DialogResult::No);
  save_as("a.ilm");
  EXPECT_EQ(t.dialogs.last(), "Tiedosto on jo olemassa!\r\rKorvataanko " + folder + "a.ilm");
  EXPECT_EQ(contents("a.ilm"), "Title:vanha\r\n");
  EXPECT_EQ(e.ListBox1.item_index, 1);

  t.dialogs.answers.push_back(DialogResult::Yes);
  save_as("a.ilm");
  EXPECT_NE(contents("a.ilm").find("Title:uusi\r\n"), std::string::npos);
}

TEST_F(Templates, FailedSaveSaysSo) {
  // The puuttuva subfolder is never created, so the write fails and the failure message is shown.
  t.dialogs.files.push_back({true, folder + "puuttuva/x.ilm", 1});
  e.XiButton3Click();
  EXPECT_EQ(t.dialogs.last(), "Tallentaminen ep\xe4onnistui!");
}

// An empty folder hides ListBox1 and shows vakiop1. Only .ilm names in any case are listed, so
// muu.txt is left out; deleting asks with the real file name, removes it, and clears
// viimeisin_pohja.
TEST_F(Templates, ListFindsNamesWithoutRegardToCaseAndDeletesTheRealFile) {
  e.vakiopohjat();
  EXPECT_FALSE(e.ListBox1.visible);
  EXPECT_TRUE(e.vakiop1.visible);

  put("Pohja.ILM", "Title:iso\r\n");
  put("muu.txt", "Title:ei\r\n");
  e.vakiopohjat();
  EXPECT_EQ(e.ListBox1.items, std::vector<std::string>{"Pohja"});
  EXPECT_TRUE(e.ListBox1.visible);
  e.ListBox1Click();
  EXPECT_EQ(e.Title.text, "iso");

  t.dialogs.answers.push_back(DialogResult::Yes);
  e.ListBox1Delete();
  EXPECT_EQ(t.dialogs.shown.back(), "Poista ilmoituspohja?\r\rPohja.ILM");
  EXPECT_FALSE(file_exists(folder + "Pohja.ILM"));
  EXPECT_TRUE(e.ListBox1.items.empty());
  EXPECT_TRUE(main.viimeisin_pohja.empty());
}

// aaa sorts first and is selected, yet a new listing loads Vakio and selects it; once Vakio is
// deleted the first listed template is used.
TEST_F(Templates, NewListingStartsFromVakioWhateverWasSelected) {
  put("aaa.ilm", "Title:aaa\r\n");
  put("Vakio.ILM", "Title:vakio\r\nOpendays:5\r\n");
  e.vakiopohjat();
  e.ListBox1.item_index = 0;
  main.XiButton1Click();
  EXPECT_EQ(e.Title.text, "vakio");
  EXPECT_EQ(e.ListBox1.items[static_cast<size_t>(e.ListBox1.item_index)], "Vakio");

  delete_file(folder + "Vakio.ILM");
  main.XiButton1Click();
  EXPECT_EQ(e.Title.text, "aaa");  // without "vakio": the first listed
}

// p.ilm is the only template and holds a listing that passes the checks; after adding, the fields
// show the template's values again instead of the typed 99.
TEST_F(Templates, AddedListingReloadsTheSelectedTemplate) {
  put("p.ilm",
      "Title:pohja\r\nSellstyle:1\r\nCategory:1074\r\nOpendays:7\r\nDescription:k\r\n"
      "Zipcode:33100\r\nStartprice:1\r\nIncrease:1\r\nClassification:3\r\nBuystyle1:1\r\n"
      "Deliverystyle1:1\r\n");
  e.lp.checked = true;
  main.XiButton1Click();
  e.Startprice.text = "99";
  ASSERT_TRUE(e.tarkistakentat());
  e.XiButton4Click();
  EXPECT_EQ(main.sg.cell(col::Lahtohinta, 1), "99");
  EXPECT_EQ(e.Startprice.text, "1");
  EXPECT_EQ(e.Title.text, "pohja");

  // With lp cleared, the typed start price stays and only the title is emptied.
  e.lp.checked = false;
  e.Startprice.text = "50";
  e.XiButton4Click();
  EXPECT_EQ(e.Startprice.text, "50");
  EXPECT_EQ(e.Title.text, "");
}

}  // namespace
