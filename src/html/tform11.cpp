#include "html/tform11.h"

#include "app/app.h"

TForm11::TForm11(App& app) : Form(app) {
  caption = "Muokkaa kohteiden tietoja";
  app.note_created("TForm11");
}
