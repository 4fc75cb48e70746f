#pragma once
// The Qt view of TForm9.
#include "listings/tform9.h"
#include "ui/form_view.h"

class TForm9View : public FormView {
  Q_OBJECT
 public:
  TForm9View(TForm9& model, ViewHub& hub);

 private:
  TForm9& m;
};
