#include "ui/tform2_view.h"

#include <QLabel>

TForm2View::TForm2View(TForm2& model, ViewHub& hub) : FormView(model, hub), m(model) {
  resize(640, 480);
}
