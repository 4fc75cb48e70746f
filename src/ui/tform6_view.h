#pragma once
// The Qt view of TForm6.
#include "html/tform6.h"
#include "ui/form_view.h"

class TForm6View : public FormView {
  Q_OBJECT
 public:
  TForm6View(TForm6& model, ViewHub& hub);

 private:
  TForm6& m;
};
