#pragma once
// The Qt view of TForm7, the settings window.
#include <QPushButton>

#include "app/tform7.h"
#include "ui/form_view.h"

class QTabWidget;

class TForm7View : public FormView {
  Q_OBJECT
 public:
  TForm7View(TForm7& model, ViewHub& hub);
  void refresh() override;

 private:
  QWidget* general_page();
  QWidget* user_page();
  QWidget* counter_page();
  QWidget* pictures_page();
  QWidget* logo_page();
  QPushButton* ok_button(QWidget* parent, Button& state);

  TForm7& m;
  QTabWidget* tabs_ = nullptr;
  QPushButton* colour_ = nullptr;  // ColorBox3: a swatch that opens the colour dialog
};
