// The editor's picture area with real drop events, as a file manager sends them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <cstdlib>

#include "editor/tform2.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "test_paths.h"
#include "ui/form_view.h"
#include "ui/view_hub.h"

namespace {
QString fixture(const char* name) { return QString(VORKALO_FIXTURES) + "/pictures/" + name; }

// Drags the files over the widget and drops them, as text/uri-list with file:// addresses.
bool drop_files(QWidget* target, const QStringList& files) {
  QMimeData data;
  QByteArray list;
  for (const QString& f : files) list += QUrl::fromLocalFile(f).toEncoded() + "\r\n";
  data.setData("text/uri-list", list);
  const QPoint at(200, 150);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // The pictures are made once the drop has ended.
  QTest::qWait(50);
  QApplication::processEvents();
  return drop.isAccepted();
}
}  // namespace

TEST(EditorPicturesView, FilesDroppedFromAFileManagerAreAddedAndShown) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  TForm2& e = t.app->form2();
  hub.handle([&] { t.app->form1().XiButton1Click(); });
  FormView* view = hub.view(1);
  ASSERT_TRUE(view->isVisible());
  auto* area = view->findChild<QLabel*>("XiPanel3");
  auto* preview = view->findChild<QLabel*>("Image1");
  ASSERT_TRUE(area && preview);
  EXPECT_EQ(area->text(), "Ei kuvaa");

  ASSERT_TRUE(drop_files(area, {fixture("photo.jpg"), fixture("photo.png"), fixture("photo.gif")}));
  EXPECT_EQ(e.picture_count, 3);
  EXPECT_EQ(e.Kuvatieto.caption, "Kuva 3/3");
  // The preview shows the model's picture where the model placed it.
  ASSERT_FALSE(preview->pixmap().isNull());
  EXPECT_EQ(preview->pixmap().width(), e.preview.bitmap.width);
  EXPECT_EQ(preview->geometry().topLeft(), QPoint(e.preview.place.left, e.preview.place.top));
  EXPECT_LE(preview->width(), 400);
  EXPECT_LE(preview->height(), 300);

  // Three more do not fit beside three.
  EXPECT_TRUE(drop_files(area, {fixture("photo.jpg"), fixture("photo.png"), fixture("photo.gif")}));
  EXPECT_EQ(t.dialogs.last(), "Voit pudottaa max 5 kuvaa!");
  EXPECT_EQ(e.picture_count, 3);

  // Something that is not a local file is not taken.
  QMimeData web;
  web.setUrls({QUrl("https://example.invalid/kuva.jpg")});
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area, &drop);
  QApplication::processEvents();
  EXPECT_EQ(e.picture_count, 3);

  // The screenshot run keeps the window up for a moment (VORKALO_HOLD_MS).
  if (const char* hold = std::getenv("VORKALO_HOLD_MS")) {
    view->raise();
    QTest::qWait(std::atoi(hold));
  }
}

TEST(MainWindowProgressView, ShownCentredAndTheStopButtonStops) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  TForm1& m = t.app->form1();
  FormView* main = hub.view(0);
  auto* panel = main->findChild<QFrame*>("progress");
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->isVisible());
  hub.handle([&] {
    m.naytapaneeli1("Haetaan kuvia 1/4", 4, true);
    m.prog.position = 1;
  });
  EXPECT_TRUE(panel->isVisible());
  EXPECT_NEAR(panel->geometry().center().x(), main->width() / 2, 1);
  auto* stop = panel->findChild<QPushButton*>();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->text(), "Pys\u00e4yt\u00e4");
  QTest::mouseClick(stop, Qt::LeftButton);
  EXPECT_TRUE(t.app->stop_flag);
  hub.handle([&] { m.piilotapaneeli(); });
  EXPECT_FALSE(panel->isVisible());
}
