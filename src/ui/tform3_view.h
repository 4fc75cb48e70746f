#pragma once
// The Qt view of TForm3, the category chooser.
#include <QListWidget>

#include "editor/tform3.h"
#include "ui/form_view.h"

class TForm3View : public FormView {
  Q_OBJECT
 public:
  TForm3View(TForm3& model, ViewHub& hub);
  void refresh() override;

 protected:
  // Losing the focus to another window closes the chooser.
  void changeEvent(QEvent* event) override;

 private:
  QListWidget* add_list(ComboBox& list, void (TForm3::*click)());
  TForm3& m;
  std::vector<std::pair<QListWidget*, ComboBox*>> lists_;
};
