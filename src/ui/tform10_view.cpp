#include "ui/tform10_view.h"

#include <QLabel>

TForm10View::TForm10View(TForm10& model, ViewHub& hub) : FormView(model, hub), m(model) {
  resize(640, 480);
}
