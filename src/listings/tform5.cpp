#include "listings/tform5.h"

#include "app/app.h"

TForm5::TForm5(App& app) : Form(app) {
  caption = "Uudelleen ilmoittaminen";
  app.note_created("TForm5");
}
