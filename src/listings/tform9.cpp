#include "listings/tform9.h"

#include "app/app.h"

TForm9::TForm9(App& app) : Form(app) {
  caption = "Avoimet kohteet";
  app.note_created("TForm9");
}
