#include "pictures/tform4.h"

#include "app/app.h"

TForm4::TForm4(App& app) : Form(app) {
  caption = "Valitse kuva";
  app.note_created("TForm4");
}
