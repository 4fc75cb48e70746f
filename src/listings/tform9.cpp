#include "listings/tform9.h"

#include "app/app.h"
#include "net/signin.h"
#include "queue/tform1.h"

TForm9::TForm9(App& app) : Form(app) {
  caption = "Avoimet kohteet";
  app.note_created("TForm9");
}

void TForm9::FormClose() { app().form1().enabled = true; }

bool TForm9::kirjaudu() {
  return website_sign_in(app(), app().form1().userid.text, app().form1().password.text);
}
