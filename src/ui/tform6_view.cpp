#include "ui/tform6_view.h"

#include <QLabel>

TForm6View::TForm6View(TForm6& model, ViewHub& hub) : FormView(model, hub), m(model) {
  resize(640, 480);
}
