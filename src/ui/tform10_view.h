#pragma once
// The Qt view of TForm10.
#include "sales/tform10.h"
#include "ui/form_view.h"

class TForm10View : public FormView {
  Q_OBJECT
 public:
  TForm10View(TForm10& model, ViewHub& hub);

 private:
  TForm10& m;
};
