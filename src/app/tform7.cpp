#include "app/tform7.h"

#include "app/app.h"
#include "queue/tform1.h"

TForm7::TForm7(App& app) : Form(app) {
  caption = "Asetukset";
  for (const char* page : {"Yleiset asetukset", "K\xe4ytt\xe4j\xe4", "K\xe4vij\xe4laskuri",
                           "Lis\xe4kuvat", "Logo"}) {
    TabSheet t;
    t.caption = page;
    PageControl1.pages.push_back(t);
  }
  app.note_created("TForm7");
  // The settings window is created after the windows whose values it holds; it starts
  // the main window's one-second timer as the last step.
  app.form1().Timer1.enabled = true;
}

void TForm7::show_page(int page) {
  PageControl1.active_page = page;
  BringToFront();
}

void TForm7::FormClose() { app().form1().enabled = true; }
