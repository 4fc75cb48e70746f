#pragma once
// The Qt view of TForm5.
#include "listings/tform5.h"
#include "ui/form_view.h"

class TForm5View : public FormView {
  Q_OBJECT
 public:
  TForm5View(TForm5& model, ViewHub& hub);

 private:
  TForm5& m;
};
