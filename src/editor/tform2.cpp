#include "editor/tform2.h"

#include "app/app.h"

TForm2::TForm2(App& app) : Form(app) {
  caption = "Uusi kohde";
  app.note_created("TForm2");
}
