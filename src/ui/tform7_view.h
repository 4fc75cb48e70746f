#pragma once
// The Qt view of TForm7.
#include "app/tform7.h"
#include "ui/form_view.h"

class TForm7View : public FormView {
  Q_OBJECT
 public:
  TForm7View(TForm7& model, ViewHub& hub);

 private:
  TForm7& m;
};
