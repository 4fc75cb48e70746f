#include "ui/tform5_view.h"

#include <QLabel>

TForm5View::TForm5View(TForm5& model, ViewHub& hub) : FormView(model, hub), m(model) {
  resize(640, 480);
}
