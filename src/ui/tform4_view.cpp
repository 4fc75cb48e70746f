#include "ui/tform4_view.h"

#include <QLabel>

TForm4View::TForm4View(TForm4& model, ViewHub& hub) : FormView(model, hub), m(model) {
  resize(640, 480);
}
