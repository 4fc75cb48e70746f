#pragma once
// TForm7: the settings window.
#include "app/form.h"
#include "util/controls.h"

class TForm7 : public Form {
 public:
  explicit TForm7(App& app);

  PageControl PageControl1;
  // Shows the window on a page (0 "Yleiset asetukset" ... 4 "Logo").
  void show_page(int page);

 protected:
  void FormClose() override;
};
