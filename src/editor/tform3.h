#pragma once
// TForm3: the category chooser.
#include <string>

#include "app/form.h"
#include "util/controls.h"

class TForm3 : public Form {
 public:
  explicit TForm3(App& app);

  ComboBox ListBox1;  // main categories
  ComboBox ListBox2;  // subcategories of the chosen main category
  ComboBox ListBox3;  // categories of the chosen subcategory
  ComboBox ListBox;   // hidden: the ids of the ListBox3 entries at the same positions
  Label haku_label;   // "Etsi nimellä:"
  Edit haku;          // the search over every category's name

  // Fills the main list on first use and brings the chooser to the front, opened at the
  // category of current_id when it is one of the list (nothing is chosen by that).
  void show_chooser(const std::string& current_id = {});
  // The search text changed: the third list shows every category whose name holds it.
  void hakuChange();
  void FormShow();
  void ListBox1Click();
  void ListBox2Click();
  // A category was clicked: the chooser closes and delivers it.
  void ListBox3Click();
  // Another window was activated.
  void FormDeactivate();

  // The name of a category id in the editor's category list.
  std::string palautakategoriannimi(const std::string& id);

 protected:
  void FormClose() override;
};
