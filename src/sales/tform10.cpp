#include "sales/tform10.h"

#include "app/app.h"
#include "queue/tform1.h"

TForm10::TForm10(App& app) : Form(app) {
  caption = "Palautteidenhallinta";
  app.note_created("TForm10");
}

void TForm10::FormClose() { app().form1().enabled = true; }
