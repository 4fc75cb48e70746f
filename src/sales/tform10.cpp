#include "sales/tform10.h"

#include "app/app.h"

TForm10::TForm10(App& app) : Form(app) {
  caption = "Palautteidenhallinta";
  app.note_created("TForm10");
}
