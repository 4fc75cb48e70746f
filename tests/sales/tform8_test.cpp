#include "sales/tform8.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "app/app.h"
#include "sales/sales_files.h"
#include "test_app.h"
#include "util/files.h"
#include "util/text.h"

using namespace sales;

namespace {
struct Deal {
  const char* number;
  const char* title;
  const char* closing;
  const char* price;
  const char* contact;
  const char* tunnus;
};
const char* const matti =
    "matti meik\xe4l\xe4inen\r\nm@x.invalid\r\nrantatie 5\r\n00100 helsinki\r\n0501\r\n";
const char* const liisa = "liisa virtanen\r\n\r\n\r\n20100 turku\r\n0449\r\n";
}  // namespace

class Sales : public ::testing::Test {
 protected:
  TestApp t;
  TForm8& f() { return t.app->form8(); }
  void load(const std::vector<Deal>& deals) {
    f().sg.set_row_count(static_cast<int>(deals.size()) + 1);
    int r = 1;
    for (const Deal& d : deals) {
      f().sg.set_cell(Kohde, r, d.number);
      f().sg.set_cell(Nimi, r, d.title);
      f().sg.set_cell(Sulkeutunut, r, d.closing);
      f().sg.set_cell(Hinta, r, d.price);
      f().sg.set_cell(Ostaja, r, d.contact);
      f().sg.set_cell(Tunnus, r, d.tunnus);
      ++r;
    }
    f().set_date_range_from_list();
    f().apply_sales_filter();
    f().sg2SelectCell(Nimi, 1);
  }
  void three_and_one() {
    load({{"50000001", "Radio", "01.03.2022 10:00:00", "12.5", matti, "ostaja1/1"},
          {"50000002", "Kirja %sum%", "02.03.2022 10:00:00", "3", matti, "Ostaja1/1"},
          {"50000003", "Lamppu", "03.03.2022 10:00:00", "4.25", liisa, "liisa_v/3"},
          {"50000004", "Kuppi", "04.03.2022 10:00:00", "1.10", matti, "ostaja1/1"}});
  }
  std::string column(int c) {
    std::string s;
    for (int r = 1; r < f().sg.row_count(); ++r) s += f().sg.cell(c, r) + "|";
    return s;
  }
};

TEST_F(Sales, MarkingPaidAndSent) {
  using B = TForm8::MouseButton;
  three_and_one();
  EXPECT_FALSE(f().sales_list_modified);
  f().sg2MouseDown(Maksettu, 1, B::Right, true);  // Shift: every deal of the same buyer
  EXPECT_EQ(column(Maksettu), "x|x||x|");
  EXPECT_TRUE(f().sales_list_modified);
  f().sg2MouseDown(Lahetetty, 3, B::Left, false);  // empty: the calendar opens
  ASSERT_TRUE(f().MonthCalendar1.visible);
  f().MonthCalendar1Select(encode_datetime({2022, 3, 7}));
  EXPECT_FALSE(f().MonthCalendar1.visible);
  EXPECT_EQ(f().sg.cell(Lahetetty, 3), "7.3");
  f().sg2MouseDown(Lahetetty, 3, B::Left, false);  // a date: cleared
  EXPECT_EQ(f().sg.cell(Lahetetty, 3), "");
  // Only unpaid ones.
  f().ComboBox1.item_index = 1;
  f().upda();
  EXPECT_EQ(f().sg2.cell(Kohde, 1), "50000003");
  EXPECT_EQ(f().sg2.cell(Kohde, 2), "");
}

TEST_F(Sales, TotalsAndMessages) {
  three_and_one();
  EXPECT_EQ(f().Label5.caption, "3kpl yht. 17.85\x80");  // prices with a decimal point
  f().sg2SelectCell(Nimi, 3);
  EXPECT_EQ(f().Label1.caption, "1");
  EXPECT_EQ(f().Label2.caption, "4.25\x80");
  EXPECT_EQ(f().Memo1.text(), "Liisa Virtanen\r\n20100 Turku\r\n0449");
  f().Edit3.text = "0.80";
  f().Edit5.text = "FI12 3456";
  const std::string one = f().compose_message();
  EXPECT_NE(one.find("Kaupat kohteesta \"Lamppu\" 4.25\x80 + postikulut 0.80\x80 = 5.05\x80"),
            std::string::npos)
      << one;
  EXPECT_NE(one.find("osoitteeseen: Liisa Virtanen, 20100 Turku \r\n"), std::string::npos) << one;
  f().osoitelClick();
  EXPECT_EQ(t.clipboard.value, "Liisa Virtanen\r\n20100 Turku\r\n");

  // Three deals of one buyer (letter case of the user name ignored), a title with "%sum%".
  f().sg2SelectCell(Nimi, 1);
  f().valuutta.item_index = 1;
  f().viestilClick();
  const std::string many = t.clipboard.value;
  EXPECT_NE(many.find("Kaupat 3 kohteesta:\r\nRadio 12.5\r\nKirja %sum% 3\r\nKuppi 1.10\r\n"),
            std::string::npos)
      << many;
  EXPECT_NE(many.find("Yhteens\xe4 16.60 Euroa + postikulut 0.80 Euroa = 17.4 Euroa"),
            std::string::npos)
      << many;
  EXPECT_EQ(many.find('\x80'), std::string::npos);

  // A deal left out by the filter is not counted.
  f().ComboBox2.item_index = 1;  // from the 2nd
  f().upda();
  f().sg2SelectCell(Nimi, 1);
  EXPECT_EQ(f().Label1.caption, "2");
  EXPECT_EQ(f().Label2.caption, "4.10\x80");
}

// A message that would say "Tilinumero on ." asks first and names the field to fill; No
// copies nothing and opens the message settings where the field is.
TEST_F(Sales, EmptyAccountNumberAsksBeforeCopying) {
  load({{"50000001", "Radio", "01.03.2022 10:00:00", "12.50", matti, "ostaja1/1"}});
  f().Edit5.text = " ";
  t.clipboard.value = "ennen";
  t.dialogs.answers.push_back(DialogResult::No);
  f().viestilClick();
  EXPECT_EQ(t.clipboard.value, "ennen");
  ASSERT_FALSE(t.dialogs.shown.empty());
  EXPECT_NE(t.dialogs.last().find("\"Tilinumero:\""), std::string::npos) << t.dialogs.last();
  EXPECT_NE(t.dialogs.last().find("Viestien muotoilu"), std::string::npos) << t.dialogs.last();
  EXPECT_TRUE(f().XiPanel4.visible);

  t.dialogs.answers.push_back(DialogResult::Yes);
  f().viestilClick();
  EXPECT_NE(t.clipboard.value.find("Tilinumero on  . Kun"), std::string::npos);

  // A template without the account number, or a number given: no question.
  t.dialogs.shown.clear();
  f().myyd1.set_text("Hei! %ko%");
  f().viestilClick();
  f().myyd1.set_text("Tilinumero on %TN%.");
  f().Edit5.text = "FI12 3456";
  f().viestilClick();
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_EQ(t.clipboard.value, "Tilinumero on FI12 3456.\r\n");
}

TEST_F(Sales, OneMessageOfTwelveFifty) {
  load({{"50000001", "Radio", "01.03.2022 10:00:00", "12.50", matti, "ostaja1/1"}});
  EXPECT_NE(f().compose_message().find("Radio\" 12.50\x80 + postikulut 0.80\x80 = 13.3\x80"),
            std::string::npos);
  f().myyd1.set_text("x");
  f().PageControl1.active_page = 0;
  f().XiButton11Click();
  EXPECT_EQ(f().myyd1.lines.at(2), "Kaupat kohteesta \"%ko%\" %sum% + postikulut %pk% = %yht%");
}

TEST_F(Sales, CopyDeleteAndClearAsk) {
  three_and_one();
  f().copy_rows();
  EXPECT_EQ(t.clipboard.value.substr(0, 50),
            "50000001\tRadio\t01.03.2022 10:00:00\t12.5\tmatti meik");
  EXPECT_NE(t.clipboard.value.find("\tostaja1/1\t\r\n50000002\t"), std::string::npos);
  t.dialogs.answers = {DialogResult::Yes};
  f().sg2SelectCell(Nimi, 2);
  f().delete_row();
  EXPECT_EQ(t.dialogs.last(), "Poista kohde 50000002?");
  EXPECT_EQ(column(Kohde), "50000001|50000003|50000004|");
  EXPECT_TRUE(f().sales_list_modified);
  // Unsaved: clearing asks; Cancel keeps the list; closing asks the same.
  t.dialogs.answers = {DialogResult::Cancel};
  EXPECT_FALSE(f().XiButton5Click());
  EXPECT_EQ(f().sg.cell(Kohde, 1), "50000001");
  t.dialogs.answers = {DialogResult::Cancel};
  f().visible = true;
  EXPECT_FALSE(f().Close());
  EXPECT_EQ(t.dialogs.last(), "Listaa ei ole tallennettu!\r\rHaluatko tallentaa?");
  // Changing the mode asks too; Cancel keeps the mode and the rows.
  t.dialogs.answers = {DialogResult::Cancel};
  f().hakutapa.item_index = 1;
  f().hakutapaChange();
  EXPECT_EQ(f().hakutapa.item_index, 0);
  EXPECT_EQ(f().sg.cell(Kohde, 1), "50000001");
  t.dialogs.answers = {DialogResult::No};
  f().hakutapa.item_index = 1;
  f().hakutapaChange();
  EXPECT_EQ(f().sg.cell(Kohde, 1), "");
  EXPECT_EQ(f().sg2.cell(Ostaja, 0), "Myyj\xe4");
  EXPECT_EQ(f().suoritahaku.caption, "Hae ostettuja kohteita");
  EXPECT_FALSE(f().XiButton6.enabled);
}

TEST_F(Sales, SaveAndOpenBothFormats) {
  three_and_one();
  f().sg2MouseDown(Maksettu, 1, TForm8::MouseButton::Right, false);
  for (const char* ext : {".vks", ".xls"}) {
    const std::string name = t.dir.folder() + "myydyt" + ext;
    t.dialogs.files = {{true, name, 1}};
    ASSERT_TRUE(f().save_list()) << ext;
    // The first dialog starts in the data folder, which the user can write; the program's
    // own folder need not be.
    if (std::string(ext) == ".vks") {
      EXPECT_EQ(t.dialogs.file_requests.back().initial_dir, t.app->data_folder);
    }
    EXPECT_FALSE(f().sales_list_modified);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << ext;
  }
  // A write that fails keeps the flag and says so.
  f().sales_list_modified = true;
  t.dialogs.files = {{true, t.dir.folder() + "no/such/folder.vks", 1}};
  EXPECT_FALSE(f().save_list());
  EXPECT_TRUE(f().sales_list_modified);
  EXPECT_EQ(t.dialogs.last(), "Tiedostoa " + t.dir.folder() + "no/such/folder.vks ei voi luoda.");
  f().sales_list_modified = false;

  // Opening the sold list in bought mode switches to sold mode and clears first.
  f().hakutapa.item_index = 1;
  f().hakutapaChange();
  t.dialogs.files = {{true, t.dir.folder() + "myydyt.xls", 1}};
  f().avaalistaClick(false);
  EXPECT_EQ(f().hakutapa.item_index, 0);
  // Sorted by buyer as the sort choice says.
  EXPECT_EQ(column(Kohde), "50000003|50000001|50000002|50000004|");
  EXPECT_EQ(f().sg.cell(Maksettu, 2), "x");
  EXPECT_EQ(f().sg.cell(Ostaja, 1), liisa);
  EXPECT_FALSE(f().sales_list_modified);

  // Adding the same list adds nothing; a bought list cannot be added to a sold one.
  t.dialogs.files = {{true, t.dir.folder() + "myydyt.vks", 1}};
  f().avaalistaClick(true);
  EXPECT_EQ(column(Kohde), "50000003|50000001|50000002|50000004|");
  Grid bought(10, 2);
  for (int c = 0; c < 10; ++c) bought.set_cell(c, 0, f().sg.cell(c, 0));
  bought.set_cell(Ostaja, 0, "Myyj\xe4");
  bought.set_cell(Kohde, 1, "50000009");
  ASSERT_TRUE(write_file_atomic(t.dir.folder() + "ostetut.vko", sales_text_list(bought)));
  t.dialogs.files = {{true, t.dir.folder() + "ostetut.vko", 1}};
  f().avaalistaClick(true);
  EXPECT_EQ(t.dialogs.last(),
            "Lis\xe4tt\xe4v\xe4 lista on v\xe4\xe4r\xe4\xe4 tyyppi\xe4 (myydyt / ostetut)");
  EXPECT_EQ(column(Kohde), "50000003|50000001|50000002|50000004|");
}

TEST_F(Sales, ATypedNoteGoesIntoTheListBeforeItIsLeft) {
  // The note field reaches the list when it loses focus; a command may come first (the
  // close box of the title bar does). Each command that asks, saves or clears takes it.
  struct Case {
    const char* name;
    std::function<void(TForm8&)> command;
    bool asks;  // the unsaved-list question comes first
  };
  const Case cases[] = {
      {"close", [](TForm8& f) { f.Show(), f.Close(); }, true},
      {"clear", [](TForm8& f) { f.XiButton5Click(); }, true},
      {"mode", [](TForm8& f) { f.hakutapa.item_index = 1, f.hakutapaChange(); }, true},
      {"save", [](TForm8& f) { f.tallennalistaClick(); }, false},
  };
  for (const Case& c : cases) {
    TestApp app;
    TForm8& f = app.app->form8();
    f.sg.set_row_count(3);
    for (int r : {1, 2}) {
      f.sg.set_cell(Kohde, r, "5000000" + std::to_string(r));
      f.sg.set_cell(Nimi, r, "Kohde");
      f.sg.set_cell(Sulkeutunut, r, "01.03.2022 10:00:00");
      f.sg.set_cell(Tunnus, r, "ostaja1/1");
    }
    f.set_date_range_from_list();
    f.apply_sales_filter();
    f.sg2SelectCell(Nimi, 2);
    f.Memo4Enter();
    f.Memo4.set_text("Maksaa perjantaina\r\nsoita ensin");
    const std::string file = app.dir.folder() + "myydyt.vks";
    app.dialogs.files = {{true, file, 1}};
    c.command(f);
    if (c.asks) {
      ASSERT_FALSE(app.dialogs.shown.empty()) << c.name;
      EXPECT_EQ(app.dialogs.shown.front(), "Listaa ei ole tallennettu!\r\rHaluatko tallentaa?")
          << c.name;
    }
    Grid saved(1, 1);
    ASSERT_TRUE(read_sales_file(file, saved)) << c.name;
    EXPECT_EQ(saved.cell(Kohde, 2), "50000002") << c.name;
    EXPECT_EQ(saved.cell(Muut, 2), "Maksaa perjantaina\r\nsoita ensin") << c.name;
    EXPECT_EQ(saved.cell(Muut, 1), "") << c.name;
  }
}

TEST_F(Sales, MarksNotesAndTheCalendarWaitForAFetchAndFollowTheDeal) {
  using B = TForm8::MouseButton;
  three_and_one();
  // The calendar opened on a deal writes into that deal, wherever the view has moved it.
  f().sg2MouseDown(Maksettu, 3, B::Left, false);  // 50000003, liisa
  ASSERT_TRUE(f().MonthCalendar1.visible);
  f().huutaja.item_index = 7;  // "Kohdenumero": newest number first
  f().huutajaChange();
  ASSERT_NE(f().sg2.cell(Kohde, 3), "50000003");
  f().MonthCalendar1Select(encode_datetime({2022, 3, 9}));
  EXPECT_EQ(column(Kohde), "50000004|50000003|50000002|50000001|");
  EXPECT_EQ(column(Maksettu), "|9.3|||");

  // While a fetch runs nothing is marked, noted or dated.
  f().sg2MouseDown(Maksettu, 1, B::Left, false);
  ASSERT_TRUE(f().MonthCalendar1.visible);
  f().busy = true;
  f().MonthCalendar1Select(encode_datetime({2022, 3, 10}));
  f().sg2MouseDown(Lahetetty, 1, B::Right, false);
  f().sg2SelectCell(Nimi, 1);
  f().Memo4Enter();
  f().Memo4.set_text("kesken");
  f().Memo4Exit();
  f().busy = false;
  EXPECT_EQ(column(Maksettu), "|9.3|||");
  EXPECT_EQ(column(Lahetetty), "||||");
  EXPECT_EQ(column(Muut), "||||");
}
