#pragma once
// TForm10: feedback management.
#include "app/form.h"
#include "util/controls.h"

class TForm10 : public Form {
 public:
  explicit TForm10(App& app);

 protected:
  // Enables the main window again.
  void FormClose() override;
};
