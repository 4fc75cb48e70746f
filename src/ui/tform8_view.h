#pragma once
// The Qt view of TForm8.
#include "sales/tform8.h"
#include "ui/form_view.h"

class TForm8View : public FormView {
  Q_OBJECT
 public:
  TForm8View(TForm8& model, ViewHub& hub);

 private:
  TForm8& m;
};
