#pragma once
// The Qt view of TForm3.
#include "editor/tform3.h"
#include "ui/form_view.h"

class TForm3View : public FormView {
  Q_OBJECT
 public:
  TForm3View(TForm3& model, ViewHub& hub);

 private:
  TForm3& m;
};
