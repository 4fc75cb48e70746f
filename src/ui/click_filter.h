#pragma once
// A widget that is not a button (a link label) runs a function when clicked.
#include <QWidget>
#include <functional>

void on_widget_click(QWidget* widget, std::function<void()> handler);
