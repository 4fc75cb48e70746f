#include "ui/tform8_view.h"

#include <QLabel>

TForm8View::TForm8View(TForm8& model, ViewHub& hub) : FormView(model, hub), m(model) {
  resize(640, 480);
}
