#include "sales/tform8.h"

#include "app/app.h"

TForm8::TForm8(App& app) : Form(app) {
  caption = "Myydyt / ostetut kohteet";
  app.note_created("TForm8");
}
