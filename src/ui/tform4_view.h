#pragma once
// The Qt view of TForm4.
#include "pictures/tform4.h"
#include "ui/form_view.h"

class TForm4View : public FormView {
  Q_OBJECT
 public:
  TForm4View(TForm4& model, ViewHub& hub);

 private:
  TForm4& m;
};
