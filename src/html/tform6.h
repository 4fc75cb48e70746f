#pragma once
// TForm6: the description editor and preview.
#include <string>

#include "app/form.h"
#include "util/controls.h"

class TForm6 : public Form {
 public:
  explicit TForm6(App& app);

  // Print mode: shows the page with the print commands; the calling window (8 or 9) is
  // disabled while this window is open.
  void tulosta(const std::string& html, int caller);
  Button XiButton7;  // "Muokkaa osoitteita", enabled by the caller of the label pages
  std::string print_html;
  int print_caller = 0;

 protected:
  void FormClose() override;
};
