#pragma once
// The Qt view of TForm6.
#include "html/tform6.h"
#include "ui/form_view.h"

class QtBrowser;

class TForm6View : public FormView {
  Q_OBJECT
 public:
  TForm6View(TForm6& model, ViewHub& hub);
  void refresh() override;
  // The part the browser fills.
  QWidget* browser_host() { return host_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // True when `w` is this window or one of its own dialogs.
  bool own_window(QWidget* w) const;
  TForm6& m;
  QWidget* host_ = nullptr;
};
