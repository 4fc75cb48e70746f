#include "ui/tform9_view.h"

#include <QLabel>

TForm9View::TForm9View(TForm9& model, ViewHub& hub) : FormView(model, hub), m(model) {
  resize(640, 480);
}
