#pragma once
// TForm5: the closed listings window and the relisting run.
#include "app/form.h"
#include "util/controls.h"

class TForm5 : public Form {
 public:
  explicit TForm5(App& app);
  CheckBox vku;  // "Tuvoran automaattinen uusinta 5x"; sign-in disables it without Tuvoraplus

 protected:
  // Enables the main window again.
  void FormClose() override;
};
