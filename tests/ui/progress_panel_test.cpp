// The main window's progress panel: shown in the middle of the window while a run goes on,
// and "Pysäytä" reaching the run through the messages it lets through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/app.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "ui/main_window_progress.h"
#include "ui/main_window_view.h"
#include "ui/view_hub.h"

TEST(ProgressPanel, ShowsTheRunAndStopsIt) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  TForm1& m = t.app->form1();
  auto* main = static_cast<MainWindowView*>(hub.view(0));
  auto* panel = main->findChild<ProgressPanel*>();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->isVisible());

  // The text, the maximum and the position are set in one handler, so the view shows them together
  // when the handler ends.
  hub.handle([&] {
    m.naytapaneeli1("Ilmoitetaan kohteita 2/5", 5, true);
    m.prog.position = 2;
  });
  // Pending events are handled first so that showing and placing the panel has taken effect before
  // it is checked.
  QApplication::processEvents();
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->findChild<QLabel*>()->text(), "Ilmoitetaan kohteita 2/5");
  EXPECT_EQ(panel->findChild<QProgressBar*>()->value(), 2);
  EXPECT_EQ(panel->findChild<QProgressBar*>()->maximum(), 5);
  const QPoint centre = panel->geometry().center();
  const QSize area = panel->parentWidget()->size();
  // The 2 pixel margin allows for halving odd sizes to whole pixels.
  EXPECT_NEAR(centre.x(), area.width() / 2, 2);
  EXPECT_NEAR(centre.y(), area.height() / 2, 2);

  auto* stop = panel->findChild<QPushButton*>();
  EXPECT_EQ(stop->text(), "Pys\u00e4yt\u00e4");
  // The flag is cleared first, so only the click can set it; the click also sets the progress back
  // to 0.
  t.app->stop_flag = false;
  stop->click();
  EXPECT_TRUE(t.app->stop_flag);
  EXPECT_EQ(m.prog.position, 0);

  hub.handle([&] { m.piilotapaneeli(); });
  EXPECT_FALSE(panel->isVisible());
}
