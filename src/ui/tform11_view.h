#pragma once
// The Qt view of TForm11.
#include "html/tform11.h"
#include "ui/form_view.h"

class TForm11View : public FormView {
  Q_OBJECT
 public:
  TForm11View(TForm11& model, ViewHub& hub);

 private:
  TForm11& m;
};
