#pragma once
// The Qt view of TForm11, the bulk edit of listings.
#include <QCheckBox>

#include "bulk/tform11.h"
#include "ui/form_view.h"

class TForm11View : public FormView {
  Q_OBJECT
 public:
  TForm11View(TForm11& model, ViewHub& hub);
  void refresh() override;

 protected:
  // Another window of the program taking the focus closes the window; its own message
  // boxes, the chooser and combo lists do not.
  void changeEvent(QEvent* event) override;

 private:
  QCheckBox* enabling_box(QWidget* parent, CheckBox& box);
  QCheckBox* plain_box(QWidget* parent, CheckBox& box);
  void centre_over_caller();
  TForm11& m;
  bool was_visible_ = false;
};
