/*
 * Opens the bulk-edit window for the calling grid, and re-enables the main window when it closes.
 */
#include "html/tform11.h"

#include "app/app.h"
#include "queue/tform1.h"

TForm11::TForm11(App& app) : Form(app) {
  caption = "Muokkaa kohteiden tietoja";
  app.note_created("TForm11");
}

void TForm11::naytalomake(Caller caller) {
  caller_ = caller;
  BringToFront();
}

void TForm11::FormClose() { app().form1().enabled = true; }
