#include "ui/tform7_view.h"

#include <QTabWidget>

TForm7View::TForm7View(TForm7& model, ViewHub& hub) : FormView(model, hub), m(model) {
  auto* tabs = new QTabWidget(this);
  for (std::size_t i = 0; i < m.PageControl1.pages.size(); ++i) tabs->addTab(new QWidget(tabs), "");
  binder.bind(tabs, m.PageControl1);
  setCentralWidget(tabs);
  resize(560, 460);
}
