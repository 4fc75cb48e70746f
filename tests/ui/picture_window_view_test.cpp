// The picture window's view: the remembered folder listed, arrow keys in the file list,
// the preview drawn from the model, and Enter handing the picture to the editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <cstdlib>

#include "app/tform7.h"
#include "editor/tform2.h"
#include "pictures/jpeg_write.h"
#include "pictures/tform4.h"
#include "test_app.h"
#include "ui/form_view.h"
#include "ui/view_hub.h"
#include "util/files.h"
#include "util/helpers.h"

TEST(PictureWindowView, BrowsesWithTheKeysAndHandsOverWithEnter) {
  TestApp t;
  // The pictures go in a "valokuvat" folder under the app's data folder, which the window later
  // opens as its remembered folder.
  const std::string folder = t.app->data_folder + "valokuvat";
  ASSERT_TRUE(create_folder(folder));
  // Three 1600 x 1200 JPEGs, kuva1 to kuva3, with the same gradient and a blue channel of 60, 120
  // and 180, so each file differs.
  for (int i = 0; i < 3; ++i) {
    Bitmap b(1600, 1200);
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        b.set_pixel(x, y, rgb(x * 255 / 1600, y * 255 / 1200, 60 + 60 * i));
    ASSERT_TRUE(write_jpeg(b, folder + "/kuva" + std::to_string(i + 1) + ".jpg"));
  }
  ViewHub hub(*t.app);
  hub.create_views();
  TForm4& w = t.app->form4();
  TForm2& e = t.app->form2();
  hub.handle([&] {
    // The folder setting is set before ValitsekuvaClick, in the same handler, so the window opens
    // on this folder.
    w.picture_folder_setting = folder;
    e.ValitsekuvaClick();
  });
  FormView* view = hub.view(3);
  ASSERT_TRUE(view->isVisible());
  auto* list = view->findChild<QListWidget*>();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "kuva1.jpg");

  QTest::keyClick(list, Qt::Key_Right);
  EXPECT_EQ(w.tw.item_index, 0);
  EXPECT_EQ(list->currentRow(), 0);
  ASSERT_TRUE(w.picture_loaded);
  // The preview is the last label holding a pixmap; the other labels carry text only.
  QLabel* preview = nullptr;
  for (QLabel* l : view->findChildren<QLabel*>())
    if (!l->pixmap().isNull()) preview = l;
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->pixmap().width(), w.img1.width);
  EXPECT_EQ(preview->geometry().x(), w.img1_left);

  hub.handle([&] {
    w.kuvateksti.text = "Vorkalon myyja";
    w.apply_text_fields();
  });
  QTest::keyClick(list, Qt::Key_Right);
  EXPECT_EQ(w.tw.item_index, 1);
  QTest::keyClick(list, Qt::Key_Left);
  EXPECT_EQ(w.tw.item_index, 0);
  // "675 x 900" has the 3:4 shape of 1200 x 1600, the picture turned on its side.
  hub.handle([&] { w.Kierra1Click(); });
  EXPECT_EQ(w.He1[1], "Muutettu: 675 x 900");
  // The text sits in its saved corner, bottom right.
  EXPECT_GT(kokonaisluvuksi(w.Edit3.text), 300);
  EXPECT_GT(kokonaisluvuksi(w.Edit4.text), 800);
  // Setting VORKALO_SHOT saves a picture of the window to that path, after pending events have
  // been handled so the drawing is up to date.
  if (const char* shot = std::getenv("VORKALO_SHOT")) {
    QApplication::processEvents();
    view->grab().save(shot);
  }

  // Return passes the shown picture to the editor: its count goes to 1, this window hides and the
  // editor's next picture button turns on.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(e.picture_count, 1);
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(e.seuraavakuva.enabled);
}
