#pragma once
// The Qt view of TForm2.
#include "editor/tform2.h"
#include "ui/form_view.h"

class TForm2View : public FormView {
  Q_OBJECT
 public:
  TForm2View(TForm2& model, ViewHub& hub);

 private:
  TForm2& m;
};
