#include "ui/tform11_view.h"

#include <QLabel>

TForm11View::TForm11View(TForm11& model, ViewHub& hub) : FormView(model, hub), m(model) {
  resize(640, 480);
}
