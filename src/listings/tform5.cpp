#include "listings/tform5.h"

#include "app/app.h"
#include "queue/tform1.h"

TForm5::TForm5(App& app) : Form(app) {
  caption = "Uudelleen ilmoittaminen";
  vku.caption = "Tuvoran automaattinen uusinta 5x";
  app.note_created("TForm5");
}

void TForm5::FormClose() { app().form1().enabled = true; }
