#include "sales/tform8.h"

#include "app/app.h"
#include "queue/tform1.h"

TForm8::TForm8(App& app) : Form(app) {
  caption = "Myydyt / ostetut kohteet";
  app.note_created("TForm8");
}

void TForm8::FormClose() { app().form1().enabled = true; }
