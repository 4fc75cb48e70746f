#pragma once
// TForm11: bulk edit of listings.
#include "app/form.h"
#include "util/controls.h"

class TForm11 : public Form {
 public:
  explicit TForm11(App& app);

 protected:
  // Enables the main window again.
  void FormClose() override;
};
