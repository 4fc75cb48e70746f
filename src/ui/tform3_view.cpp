#include "ui/tform3_view.h"

#include <QLabel>

TForm3View::TForm3View(TForm3& model, ViewHub& hub) : FormView(model, hub), m(model) {
  resize(640, 480);
}
