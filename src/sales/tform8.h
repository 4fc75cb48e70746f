#pragma once
// TForm8: sold and bought listings.
#include "app/form.h"
#include "util/controls.h"

class TForm8 : public Form {
 public:
  explicit TForm8(App& app);

 protected:
  // Enables the main window again.
  void FormClose() override;
};
