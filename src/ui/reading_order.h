#pragma once
// What a screen reader and the Tab key meet in a window: every input named by the label
// beside it (the label's buddy), and Tab going through the window in reading order.
class QWidget;

// Makes each label the buddy of the input it stands before or above, as the layouts place
// them; an input that still has no name takes its placeholder or hint text.
void label_inputs(QWidget* window);
// Orders the window's tab stops down its rows, left to right within a row, as laid out now.
void tab_in_reading_order(QWidget* window);
