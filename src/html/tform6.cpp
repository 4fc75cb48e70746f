#include "html/tform6.h"

#include "app/app.h"

TForm6::TForm6(App& app) : Form(app) {
  caption = "";
  app.note_created("TForm6");
}
