#pragma once
// TForm4: the picture chooser and processing window.
#include "app/form.h"
#include "util/controls.h"

class TForm4 : public Form {
 public:
  explicit TForm4(App& app);
};
