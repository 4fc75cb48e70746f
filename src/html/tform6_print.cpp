// TForm6: print mode (the page and its caller; the browser view shows it).
#include "app/app.h"
#include "html/tform6.h"
#include "listings/tform9.h"
#include "sales/tform8.h"

void TForm6::tulosta(const std::string& html, int caller) {
  print_html = html;
  print_caller = caller;
  caption = "Tulostuksen esikatselu";
  XiButton7 = make_button("Muokkaa osoitteita", false);
  if (caller == 8) app().form8().enabled = false;
  if (caller == 9) app().form9().enabled = false;
  BringToFront();
}

void TForm6::FormClose() {
  if (print_caller == 8) app().form8().enabled = true;
  if (print_caller == 9) app().form9().enabled = true;
  print_caller = 0;
  XiButton7.enabled = false;
}
