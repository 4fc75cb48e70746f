// The closed listings window's timing controls: field checks, the open-time clamp, the
// end-time tracking of the timer, the start time and the checks before a run.
#include <gtest/gtest.h>

#include "app/tform7.h"
#include "listings/tform5.h"
#include "queue/tform1.h"
#include "test_app.h"

namespace {
struct RelistTiming : ::testing::Test {
  TestApp t{false};
  TForm5* f = nullptr;
  void SetUp() override {
    t.clock.local = 45000.5;  // Wednesday 15.3.2023 12:00
    t.app->create_windows();
    f = &t.app->form5();
    t.app->form1().uusiminenClick();  // the window is open, the main window disabled
  }
  void plus(bool on) { t.app->form7().tuvoraplus.checked = on; }
  void mode(int index) {
    f->ilmoitustapa.item_index = index;
    f->ilmoitustapaClick();
  }
  // One closed listing that passes the checks before a run: a marked auction.
  void add_row(int r, const char* tyyli = "1") {
    Grid& sg = f->sg;
    if (sg.row_count() <= r) sg.set_row_count(r + 1);
    sg.set_cell(col::Kohde, r, std::to_string(50000000 + r));
    sg.set_cell(col::Title, r, "Kohde " + std::to_string(r));
    sg.set_cell(col::Kpl, r, "1");
    sg.set_cell(col::OsastonId, r, "1065");
    sg.set_cell(col::Aukioloaika, r, "7");
    sg.set_cell(col::Kuvaus, r, "<p>x</p>");
    sg.set_cell(col::Tyyli, r, tyyli);
    sg.set_cell(col::Lahtohinta, r, "5");
    sg.set_cell(col::Korotus, r, "1");
    sg.set_cell(col::OstaHeti, r, "12");
    sg.set_cell(col::Kunto, r, "3");
    sg.set_cell(col::Ulkomaat, r, "0");
    sg.set_cell(col::Postinumero, r, "20100");
    sg.set_cell(col::Valitse, r, "x");
  }
};
}  // namespace

TEST_F(RelistTiming, ControlsAtCreationAndPerMode) {
  EXPECT_EQ(f->ilmoitustapa.items[0], "Sama aukiolo");
  EXPECT_EQ(f->Cb.items.size(), 121u);
  EXPECT_EQ(f->Cb.item_index, 5);
  EXPECT_EQ(f->cb2.item_index, 0);
  EXPECT_EQ(f->e1.text + ":" + f->e2.text, "12:00");
  EXPECT_EQ(f->e4.text + ":" + f->e5.text, "00:00");
  EXPECT_EQ(f->e3.text, "30");
  EXPECT_FALSE(f->alkamisaika.visible);
  EXPECT_TRUE(f->alkamisaikalinkki.enabled);

  struct Case {
    int mode;
    bool days_enabled, days_read_only, end_enabled, interval_enabled;
  };
  for (const Case& c : {Case{1, true, false, false, true}, Case{2, true, true, true, true},
                        Case{0, false, true, false, false}}) {
    mode(c.mode);
    EXPECT_EQ(f->baika.enabled, c.days_enabled) << c.mode;
    EXPECT_EQ(f->baika.read_only, c.days_read_only) << c.mode;
    EXPECT_EQ(f->Cb.enabled && f->e1.enabled && f->e2.enabled, c.end_enabled) << c.mode;
    EXPECT_EQ(f->e3.enabled, c.interval_enabled) << c.mode;
  }
}

TEST_F(RelistTiming, FieldCheck) {
  struct Case {
    const char *hour, *minute, *interval, *days, *hour_out, *minute_out, *interval_out, *days_out;
    bool plus;
  };
  const Case cases[] = {
      {"7", "5", "0", "-2", "07", "05", "01", "5", false},
      {"25", "60", "abc", "20", "23", "59", "20", "14", false},
      {"x", "-1", "1500", "200", "00", "00", "999", "120", true},
      {"12", "30", "45", "0,05", "12", "30", "45", "0.1", false},
      {"9", "9", "5", "2,5", "09", "09", "05", "2.5", false},
  };
  mode(1);
  for (const Case& c : cases) {
    plus(c.plus);
    f->e1.text = f->e4.text = c.hour;
    f->e2.text = f->e5.text = c.minute;
    f->e3.text = c.interval;
    f->baika.text = c.days;
    f->Tarkista1();
    EXPECT_EQ(f->e1.text, c.hour_out) << c.hour;
    EXPECT_EQ(f->e4.text, c.hour_out) << c.hour;
    EXPECT_EQ(f->e2.text, c.minute_out) << c.minute;
    EXPECT_EQ(f->e5.text, c.minute_out) << c.minute;
    EXPECT_EQ(f->e3.text, c.interval_out) << c.interval;
    EXPECT_EQ(f->baika.text, c.days_out) << c.days;
  }
}

TEST_F(RelistTiming, DurationClamp) {
  struct Case {
    const char* text;
    bool plus;
    const char* out;
  };
  for (const Case& c : {Case{"7", false, "7"}, Case{"-2", false, "0.1"}, Case{"abc", false, "0.1"},
                        Case{"", false, "0.1"}, Case{"0.05", false, "0.1"}, Case{"20", false, "14"},
                        Case{"20", true, "20"}, Case{"200", true, "120"}, Case{"200", false, "14"},
                        Case{"6.5", false, "6.5"}}) {
    plus(c.plus);
    EXPECT_EQ(f->rajaa_aukiolo(c.text), c.out) << c.text << " " << c.plus;
  }
}

TEST_F(RelistTiming, TimerTracksTheChosenEndWhileTheWindowIsOpen) {
  mode(2);
  f->Cb.item_index = 3;
  f->CbChange();
  EXPECT_TRUE(f->baika.enabled);
  EXPECT_EQ(f->baika.text, "3");
  t.clock.advance_ms(3600 * 1000);
  t.app->form1().Timer1Timer();
  EXPECT_EQ(f->baika.text, "2.9583");

  // Typing in the hour stops the tracking until the field is left.
  f->Poista();
  f->e1.text = "1";
  t.app->form1().Timer1Timer();
  EXPECT_EQ(f->baika.text, "2.9583");
  f->Tarkista1();
  EXPECT_EQ(f->e1.text, "01");
  EXPECT_EQ(f->baika.text, "2.5");

  // 20 days ahead is out of range without the paid service; the run names it.
  f->Cb.item_index = 20;
  f->CbChange();
  EXPECT_FALSE(f->baika.enabled);
  plus(true);
  t.app->form1().Timer1Timer();
  EXPECT_TRUE(f->baika.enabled);
  plus(false);
  t.app->form1().Timer1Timer();
  add_row(1);
  f->xb4Click();
  EXPECT_EQ(t.dialogs.last(), "Aukioloaika on liian pitk\xe4!");
  f->Cb.item_index = 0;
  f->e1.text = "13";
  f->Tarkista1();
  f->xb4Click();
  EXPECT_EQ(t.dialogs.last(), "Minimi aukiolo on 0.1 vuorokautta..");

  // With the main window enabled (this window closed) nothing is tracked.
  t.app->form1().enabled = true;
  f->Cb.item_index = 3;
  f->baika.text = "x";
  t.app->form1().Timer1Timer();
  EXPECT_EQ(f->baika.text, "x");
}

TEST_F(RelistTiming, DayListsKeepTheirDatesAtMidnight) {
  f->Cb.item_index = 3;
  f->cb2.item_index = 0;
  t.clock.advance_ms((12 * 3600 + 1) * 1000);  // Thursday 00:00:01
  t.app->form1().Timer1Timer();
  EXPECT_EQ(f->Cb.item_index, 2);
  EXPECT_EQ(f->Cb.items[2], "Lauantai  18.3");
  EXPECT_EQ(f->cb2.item_index, 0);  // today was gone: back to its default
  f->Cb.item_index = 0;
  t.clock.advance_ms(24 * 3600 * 1000);
  t.app->form1().Timer1Timer();
  EXPECT_EQ(f->Cb.item_index, 5);
}

TEST_F(RelistTiming, StartTime) {
  f->alkamisaikalinkkiClick();
  EXPECT_TRUE(f->alkamisaika.visible);
  f->e4.text = "11";  // today 11:00 has passed
  f->XiButton5Click();
  EXPECT_EQ(t.dialogs.last(), "Alkamisaika ei voi olla menneisyydess\xe4!");
  EXPECT_FALSE(f->start_time_set);
  EXPECT_TRUE(f->alkamisaika.visible);
  f->e4.text = "13";
  f->XiButton5Click();
  EXPECT_TRUE(f->start_time_set);
  EXPECT_FALSE(f->alkamisaika.visible);

  // The start has passed by the time the run starts.
  add_row(1);
  t.clock.advance_ms(2 * 3600 * 1000);
  const std::size_t shown = t.dialogs.shown.size();
  f->xb4Click();
  ASSERT_EQ(t.dialogs.shown.size(), shown + 1);
  EXPECT_EQ(t.dialogs.last(), "Alkamisaika ei voi olla menneisyydess\xe4!");
  EXPECT_TRUE(f->start_time_set);  // a run does not clear it; "Peruuta" does
  f->XiButton6Click();
  EXPECT_FALSE(f->start_time_set);

  // In mode 2 the end must come at least 0.1 days after the start.
  f->e4.text = "15";
  f->XiButton5Click();
  ASSERT_TRUE(f->start_time_set);
  mode(2);
  struct Case {
    int end_day;
    const char *hour, *minute, *message;
  };
  for (const Case& c : {Case{0, "13", "00", "Alkamisaika on p\xe4\xe4ttymisajan j\xe4lkeen!"},
                        Case{0, "15", "00", "Alkamisaika on p\xe4\xe4ttymisajan j\xe4lkeen!"},
                        Case{0, "15", "30", "Aukioloaika on liian lyhyt!"}}) {
    f->Cb.item_index = c.end_day;
    f->e1.text = c.hour;
    f->e2.text = c.minute;
    EXPECT_FALSE(f->tarkista_alkamisaika2());
    EXPECT_EQ(t.dialogs.last(), c.message);
  }
  f->Cb.item_index = 1;
  EXPECT_TRUE(f->tarkista_alkamisaika2());
}

// The checks that stop a run before anything is sent, and the confirmation per mode.
TEST_F(RelistTiming, ChecksAndConfirmationBeforeTheRun) {
  f->xb4Click();
  EXPECT_EQ(t.dialogs.last(), "Yht\xe4\xe4n kohdetta ei ole valittu..");
  // A marked row without a listing number is no closed listing: nothing to relist.
  add_row(1);
  f->sg.set_cell(col::Kohde, 1, "");
  f->xb4Click();
  EXPECT_EQ(t.dialogs.last(), "Yht\xe4\xe4n kohdetta ei ole valittu..");

  add_row(1);
  add_row(2);
  add_row(3);
  f->sg.set_cell(col::Kunto, 2, "0");
  f->xb4Click();
  EXPECT_EQ(t.dialogs.last().substr(0, 32), "Kuntoluokitus puuttuu, rivi: 2\r\r");
  f->sg.set_cell(col::Kunto, 2, "3");

  struct Case {
    int mode;
    bool start;
    const char* text;
  };
  const Case cases[] = {
      {0, false,
       "3 kohdetta ilmoitetaan uudelleen.\r\rAukioloaika sama kuin aikaisemmin.\r\r(Minimi on 0.1 "
       "vuorokautta)"},
      {1, false,
       "3 kohdetta ilmoitetaan.\r\rAukioloaika 3 vuorokautta.\r\rSulkeutumisv\xe4li\xe4 60 "
       "sekuntia"},
      {2, true,
       "3 kohdetta ilmoitetaan uudelleen.\r\rSulkeutuvat valittuna ajankohtana.\r\r"
       "Sulkeutumisv\xe4li\xe4 60 sekuntia\r\rAlkamisaika: 16.03 09:30"},
  };
  for (const Case& c : cases) {
    mode(c.mode);
    f->baika.text = "3";
    f->e3.text = "60";
    if (c.start) {
      f->cb2.item_index = 1;
      f->e4.text = "09";
      f->e5.text = "30";
      f->XiButton5Click();
      f->Cb.item_index = 5;
      f->CbChange();
    }
    t.dialogs.answers.push_back(DialogResult::Cancel);
    f->xb4Click();
    EXPECT_EQ(t.dialogs.last(), c.text);
    EXPECT_FALSE(f->busy);
  }
}

// The long-duration question with the paid service, counted over the numbered rows.
TEST_F(RelistTiming, LongDurationQuestion) {
  plus(true);
  add_row(1);
  add_row(2, "3");
  mode(1);
  f->baika.text = "13.9992";
  f->e3.text = "60";
  EXPECT_FALSE(f->tarkista_pitka_aukiolo2());  // the last auction closes first: no stagger
  add_row(3);
  t.dialogs.answers.push_back(DialogResult::Cancel);
  EXPECT_TRUE(f->tarkista_pitka_aukiolo2());  // 13.9992 days + 120 s
  EXPECT_EQ(t.dialogs.last().substr(0, 45), "Osalle kohteista valittu aukiolo on liian pit");
  f->sg.set_cell(col::Kohde, 2, "");  // not a closed listing: the auction moves up
  EXPECT_FALSE(f->tarkista_pitka_aukiolo2());
  mode(2);
  f->Cb.item_index = 20;
  EXPECT_FALSE(f->tarkista_pitka_aukiolo2());  // answered OK
}
