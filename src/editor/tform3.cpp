#include "editor/tform3.h"

#include "app/app.h"

TForm3::TForm3(App& app) : Form(app) {
  caption = "Osaston valinta:";
  app.note_created("TForm3");
}
