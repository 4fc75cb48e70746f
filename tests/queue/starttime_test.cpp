/*
 * Checks the main window's closing and start time controls against a test clock set to Wednesday
 * 15.3.2023 12:00. The fixture builds the windows in SetUp, and tick advances the clock and runs
 * Timer1Timer, which counts the open time down and rolls the day lists over at midnight. The
 * ilmoitustapa mode decides which fields are enabled, and tarkista1 normalises them when left. The
 * day lists hold today plus 120 days, and the open time is capped at 14 days, or 120 with the
 * paid-service box checked.
 */
#include <gtest/gtest.h>

#include "app/tform7.h"
#include "queue/start_time.h"
#include "queue/tform1.h"
#include "test_app.h"

namespace {
// The settings window's paid-service box.
void set_plus(App& app, bool on) { app.form7().tuvoraplus.checked = on; }

// One second as a fraction of a day, the unit of the clock values.
constexpr double second = 1.0 / 86400;

// The main window created at a given local time (days since 1899-12-30).
struct StartTime : ::testing::Test {
  TestApp t{false};
  TForm1* m = nullptr;
  // The clock is set before create_windows, because the day lists and the hour and minute fields
  // are filled from it when the windows are made.
  void create_at(double local) {
    t.clock.local = local;
    t.app->create_windows();
    m = &t.app->form1();
  }
  void SetUp() override { create_at(45000.5); }  // Wednesday 15.3.2023 12:00
  // The default step of one second is what the countdown tests reason with.
  void tick(std::uint32_t ms = 1000) {
    t.clock.advance_ms(ms);
    m->Timer1Timer();
  }
  // Runs the click handler after setting the index, since the handler is what updates the
  // controls.
  void mode(int index) {
    m->ilmoitustapa.item_index = index;
    m->ilmoitustapaClick();
  }
};
}  // namespace

// 45000.75 falls on the fixture's day. Item 0 is that day and item 120 is 120 days later, 13.7,
// and each weekday name is followed by two spaces.
TEST(StartTimeRules, DayListItems) {
  const std::vector<std::string> items = day_list_items(45000.75);  // Wednesday 15.3.2023
  ASSERT_EQ(items.size(), 121u);
  EXPECT_EQ(items[0], "Keskiviikko  15.3");
  EXPECT_EQ(items[5], "Maanantai  20.3");
  EXPECT_EQ(items[17], "Lauantai  1.4");
  EXPECT_EQ(items[120], "Torstai  13.7");
}

// Values are rounded to four decimals and trailing zeros are dropped. 2.99999 rounds to 3.0000 and
// prints "3"; 2.99988 prints "2.9999".
TEST(StartTimeRules, OpenDaysPattern) {
  const std::pair<double, const char*> cases[] = {
      {3, "3"}, {2.5, "2.5"}, {2.99999, "3"}, {2.99988, "2.9999"}, {0.1, "0.1"}, {0, "0"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(format_open_days(v), text) << v;
}

// At 12:00 the closing day list starts at index 3, three days ahead, with hour and minute taken
// from the clock, and the closing day box is disabled.
TEST_F(StartTime, Initially) {
  EXPECT_EQ(m->Cb.items.size(), 121u);
  EXPECT_EQ(m->Cb.item_index, 3);
  EXPECT_EQ(m->cb2.items.size(), 121u);
  EXPECT_EQ(m->cb2.item_index, 0);
  EXPECT_EQ(m->cb2.items[0], "Keskiviikko  15.3");
  EXPECT_FALSE(m->Cb.enabled);
  EXPECT_EQ(m->e1.text, "12");
  EXPECT_EQ(m->e2.text, "00");
  EXPECT_FALSE(m->start_time_set);
}

// Mode 1 lets baika be typed while the closing day and time are locked. Mode 2 makes baika
// read-only and unlocks day, hour and minute. Mode 0 disables baika and e3 as well. e2 always
// follows e1.
TEST_F(StartTime, ModesSetTheControls) {
  const struct {
    int mode;
    bool read_only, cb, e1, baika, e3;
  } cases[] = {{1, false, false, false, true, true},
               {2, true, true, true, true, true},
               {0, true, false, false, false, false}};
  for (const auto& c : cases) {
    mode(c.mode);
    EXPECT_EQ(m->baika.read_only, c.read_only) << c.mode;
    EXPECT_EQ(m->Cb.enabled, c.cb) << c.mode;
    EXPECT_EQ(m->e1.enabled, c.e1) << c.mode;
    EXPECT_EQ(m->e2.enabled, c.e1) << c.mode;
    EXPECT_EQ(m->baika.enabled, c.baika) << c.mode;
    EXPECT_EQ(m->e3.enabled, c.e3) << c.mode;
  }
}

// Hours clamp to 0..23 and minutes to 0..59; text and negatives give "00", and single digits are
// padded. e3 stays within 1..999 and falls back to "20" for text or negatives.
TEST_F(StartTime, LeavingFieldsNormalises) {
  const struct {
    Edit TForm1::*field;
    const char* typed;
    const char* result;
  } cases[] = {
      {&TForm1::e1, "7", "07"},  {&TForm1::e1, "25", "23"}, {&TForm1::e1, "a", "00"},
      {&TForm1::e1, "-3", "00"}, {&TForm1::e1, "15", "15"}, {&TForm1::e2, "60", "59"},
      {&TForm1::e2, "5", "05"},  {&TForm1::e4, "24", "23"}, {&TForm1::e5, "x", "00"},
      {&TForm1::e3, "0", "01"},  {&TForm1::e3, "a", "20"},  {&TForm1::e3, "1500", "999"},
      {&TForm1::e3, "7", "07"},  {&TForm1::e3, "-5", "20"}, {&TForm1::e3, "45", "45"},
  };
  for (const auto& c : cases) {
    (m->*c.field).text = c.typed;
    m->tarkista1();
    EXPECT_EQ((m->*c.field).text, c.result) << c.typed;
  }
  EXPECT_TRUE(m->closing_time_confirmed);
}

// In mode 1, baika is clamped to 0.1..14 days, or up to 120 with the paid service. Commas become
// dots, and text falls back to "5".
TEST_F(StartTime, OpenDaysInModeOne) {
  mode(1);
  const struct {
    const char* typed;
    const char* basic;
    const char* plus;
  } cases[] = {
      {"20", "14", "20"},    {"200", "14", "120"}, {"0.05", "0.1", "0.1"},
      {"2,5", "2.5", "2.5"}, {"abc", "5", "5"},    {"7", "7", "7"},
  };
  for (bool plus : {false, true}) {
    set_plus(*t.app, plus);
    for (const auto& c : cases) {
      m->baika.text = c.typed;
      m->tarkista1();
      EXPECT_EQ(m->baika.text, plus ? c.plus : c.basic) << c.typed << " plus " << plus;
    }
  }
}

// tarkistaaukiolo clamps the same way but falls back to "3" for text or empty input.
// tsekkaaaukiolo adds rows times seconds to the open time: 13.95 days is 1 205 280 s, so 100 rows
// at 30 s (3 000 s) still fit into 14 days.
TEST_F(StartTime, ClampedOpenTimeOfTheRun) {
  const std::pair<const char*, const char*> cases[] = {
      {"0.05", "0.1"}, {"20", "14"}, {"x", "3"}, {"", "3"}, {"7.5", "7.5"}, {"200", "14"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(m->tarkistaaukiolo(in), out) << in;
  EXPECT_FALSE(m->tsekkaaaukiolo("13.95", 200, 30));  // 1 205 280 + 6 000 > 1 209 600
  EXPECT_TRUE(m->tsekkaaaukiolo("13.95", 100, 30));
  set_plus(*t.app, true);
  EXPECT_EQ(m->tarkistaaukiolo("200"), "120");
  EXPECT_TRUE(m->tsekkaaaukiolo("13.95", 200, 30));
  // 120 days is 10 368 000 s, and adding 1 × 1 s goes past the paid-service cap.
  EXPECT_FALSE(m->tsekkaaaukiolo("120", 1, 1));
}

TEST_F(StartTime, ModeTwoOpenTimeCountsDown) {
  mode(2);
  m->CbChange();  // item 3 at the current hour and minute
  EXPECT_EQ(m->baika.text, "3");
  EXPECT_TRUE(m->baika.enabled);
  tick();
  EXPECT_EQ(m->baika.text, "3");  // 3 - 1/86400 rounds to four decimals
  // After 10 s the value is 3 − 10/86400 = 2.99988, shown as "2.9999". After 60 s it is 2.99931,
  // shown as "2.9993".
  tick(9000);
  EXPECT_EQ(m->baika.text, "2.9999");
  tick(50000);
  EXPECT_EQ(m->baika.text, "2.9993");

  // While the hour is typed the value stands still.
  m->e1.text = "1";
  // poista stops the countdown while the hour is typed. tarkista1 recomputes from the clock, which
  // by then is 61 s past 12:00.
  m->poista();
  tick();
  EXPECT_EQ(m->baika.text, "2.9993");
  m->e1.text = "12";
  m->tarkista1();
  EXPECT_EQ(m->baika.text, format_open_days(3 - 61 * second));

  // Fifteen days ahead is too long without the paid service.
  m->Cb.item_index = 15;
  m->CbChange();
  // 15 days exceed the 14-day cap, so baika is disabled rather than clamped. At 12:01:01, one hour
  // ahead is about 0.04 days, under the 0.1 minimum, while 16:00 gives about 0.17 days.
  EXPECT_FALSE(m->baika.enabled);
  m->Cb.item_index = 0;
  m->e1.text = "13";
  m->tarkista1();  // one hour ahead: 0.04 days
  EXPECT_FALSE(m->baika.enabled);
  m->e1.text = "16";
  m->tarkista1();
  EXPECT_TRUE(m->baika.enabled);
  set_plus(*t.app, true);
  m->Cb.item_index = 15;
  m->CbChange();
  EXPECT_TRUE(m->baika.enabled);
}

// After one tick the caption holds the lower-case weekday, the date and the clock with seconds.
TEST_F(StartTime, CaptionTicks) {
  tick();
  EXPECT_NE(m->caption.find("keskiviikko 15.3. 12:00:01"), std::string::npos) << m->caption;
}

// From 23:59:58, the first tick stays on Wednesday and the second crosses midnight. Both lists
// then start at Thursday 16.3, and their indexes drop by one to keep their dates, stopping at 0. A
// Cb index of 0 comes out as 3, so the date is compared only for the other cases.
TEST_F(StartTime, MidnightKeepsTheSameDates) {
  const struct {
    int cb, cb2, cb_after, cb2_after;
  } cases[] = {{3, 0, 2, 0}, {0, 5, 3, 4}, {1, 1, 0, 0}, {120, 120, 119, 119}};
  for (const auto& c : cases) {
    TestApp t2{false};
    t2.clock.local = 45000 + (86400 - 2) * second;  // 23:59:58
    t2.app->create_windows();
    TForm1& f = t2.app->form1();
    f.Cb.item_index = c.cb;
    f.cb2.item_index = c.cb2;
    const std::string cb_date = f.Cb.items[c.cb];
    t2.clock.advance_ms(1000);
    f.Timer1Timer();
    EXPECT_EQ(f.Cb.item_index, c.cb);  // still the same day
    t2.clock.advance_ms(1500);
    f.Timer1Timer();
    EXPECT_EQ(f.Cb.item_index, c.cb_after) << c.cb;
    EXPECT_EQ(f.cb2.item_index, c.cb2_after) << c.cb2;
    EXPECT_EQ(f.Cb.items[0], "Torstai  16.3");
    EXPECT_EQ(f.Cb.items.size(), 121u);
    if (c.cb >= 1) {
      EXPECT_EQ(f.Cb.items[c.cb_after], cb_date);
    }
  }
}

TEST_F(StartTime, SettingAStartTime) {
  m->alkamisaikalinkkiClick();
  EXPECT_TRUE(m->alkamisaika.visible);
  // Today at an hour that has passed.
  m->cb2.item_index = 0;
  m->e4.text = "11";
  m->e5.text = "00";
  // A start hour already past today is refused with a dialog and the panel stays open. Tomorrow at
  // the same hour is accepted and closes it, and XiButton5Click clears the start time again.
  m->XiButton3Click();
  EXPECT_EQ(t.dialogs.last(), "Alkamisaika ei voi olla menneisyydess\xe4!");
  EXPECT_FALSE(m->start_time_set);
  EXPECT_TRUE(m->alkamisaika.visible);
  // Tomorrow.
  m->cb2.item_index = 1;
  m->XiButton3Click();
  EXPECT_TRUE(m->start_time_set);
  EXPECT_FALSE(m->alkamisaika.visible);
  m->alkamisaikalinkkiClick();
  m->XiButton5Click();
  EXPECT_FALSE(m->start_time_set);
  EXPECT_FALSE(m->alkamisaika.visible);
}

// In mode 0 only the past check applies, even with a closing time before the start. In mode 2 the
// start must come before the closing time, with equal times counting as after. It must also leave
// enough open time: 11:00 to 13:00 on the same day is too short.
TEST_F(StartTime, StartTimeChecksOfTheRun) {
  const struct {
    int mode, start_day;
    const char* start_hour;
    int close_day;
    const char* close_hour;
    const char* close_minute;
    bool ok;
    const char* message;
  } cases[] = {
      {0, 0, "11", 3, "12", "00", false, "Alkamisaika ei voi olla menneisyydess\xe4!"},
      {0, 1, "11", 0, "00", "00", true, ""},
      {2, 1, "11", 3, "12", "00", true, ""},
      {2, 1, "11", 1, "13", "00", false, "Aukioloaika on liian lyhyt!"},
      {2, 1, "11", 1, "11", "00", false, "Alkamisaika on p\xe4\xe4ttymisajan j\xe4lkeen!"},
      {2, 2, "11", 1, "23", "59", false, "Alkamisaika on p\xe4\xe4ttymisajan j\xe4lkeen!"},
  };
  for (const auto& c : cases) {
    t.dialogs.shown.clear();
    m->ilmoitustapa.item_index = c.mode;
    m->cb2.item_index = c.start_day;
    m->e4.text = c.start_hour;
    m->e5.text = "00";
    m->Cb.item_index = c.close_day;
    m->e1.text = c.close_hour;
    m->e2.text = c.close_minute;
    EXPECT_EQ(m->tarkista_alkamisaika(), c.ok) << c.message;
    EXPECT_EQ(t.dialogs.shown.empty() ? "" : t.dialogs.last(), std::string(c.message));
  }
}

// With e3 at 30 s, the third row closes 60 s after the first. So 14 days goes past the limit,
// while 13.99 days (1 208 736 s plus 60) does not. The result is 1 only when a dialog is answered
// Cancel; it is 0 for Ok or when nothing needs asking. Mode 0 never asks here.
TEST_F(StartTime, LongAuctionsAskFirst) {
  Grid& sg = m->sg;
  sg.set_row_count(4);
  const char* styles[] = {"", "1", "3", "1"};
  for (int r = 1; r <= 3; ++r) {
    sg.set_cell(col::Title, r, "Kohde " + std::to_string(r));
    sg.set_cell(col::Tyyli, r, styles[r]);
    sg.set_cell(col::Valitse, r, "x");
  }
  m->e3.text = "30";
  const struct {
    int mode;
    const char* baika;
    int close_day;
    DialogResult answer;
    int result;
    bool asked;
  } cases[] = {
      {1, "14", 0, DialogResult::Cancel, 1, true},  // 14 days + 60 s for the third row
      {1, "14", 0, DialogResult::Ok, 0, true},
      {1, "13.99", 0, DialogResult::Cancel, 0, false},
      {2, "", 14, DialogResult::Cancel, 1, true},
      {2, "", 13, DialogResult::Cancel, 0, false},
      {0, "30", 30, DialogResult::Cancel, 0, false},
  };
  for (const auto& c : cases) {
    t.dialogs.shown.clear();
    t.dialogs.answers = {c.answer};
    m->ilmoitustapa.item_index = c.mode;
    m->baika.text = c.baika;
    m->Cb.item_index = c.close_day;
    m->e1.text = "12";
    m->e2.text = "00";
    EXPECT_EQ(m->tarkista_pitka_aukiolo(), c.result) << c.mode << " " << c.baika;
    EXPECT_EQ(!t.dialogs.shown.empty(), c.asked) << c.mode << " " << c.baika;
  }
  // Only buy-now rows marked: nothing to ask.
  sg.set_cell(col::Tyyli, 1, "3");
  sg.set_cell(col::Tyyli, 3, "3");
  t.dialogs.shown.clear();
  m->ilmoitustapa.item_index = 1;
  m->baika.text = "30";
  EXPECT_EQ(m->tarkista_pitka_aukiolo(), 0);
  EXPECT_TRUE(t.dialogs.shown.empty());
}
