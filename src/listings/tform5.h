#pragma once
// TForm5: the closed listings window and the relisting run.
#include "app/form.h"
#include "util/controls.h"

class TForm5 : public Form {
 public:
  explicit TForm5(App& app);
};
