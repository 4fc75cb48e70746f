#pragma once
// Writing the bulk-edit fields into the marked rows of a listing grid (the queue or the
// closed listings), with a record that undoes the change.
#include <string>
#include <vector>

#include "bulk/bulk_fields.h"
#include "util/grid.h"

// The message of the first ticked field that cannot be used, or the empty text when every
// ticked field is fine. The checks run in the window's fixed order.
std::string bulk_field_error(const BulkFields& fields);

// The rows a bulk change wrote into, each as it was before and after, so that the change
// can be taken back while the rows still read as the change left them.
struct BulkUndo {
  struct Row {
    int row = 0;
    std::vector<std::string> before, after;
  };
  std::vector<Row> rows;
  bool empty() const { return rows.empty(); }
};

// The marked rows ("x" in "Valitse") of a grid and the writes of the bulk edit into them.
// A row whose sale method cannot be converted leaves the set, so no later write reaches it.
class BulkRows {
 public:
  explicit BulkRows(Grid& grid);

  // Each returns the number of rows of the set it wrote into.
  int aseta_valituille(const std::string& text, int column);
  int lisays_valituille(const std::string& addition);
  int valitut_ostaheti();
  int valitut_huutokaupaksi();
  // The sale word added to (add) or removed from the titles; a title that would grow past
  // 60 characters stays as it is and is listed in too_long().
  int otsikot_valituille(const std::string& word, bool add);

  const std::vector<int>& rows() const { return rows_; }
  // Rows taken out because their prices could not be read, in grid order.
  const std::vector<int>& unconverted() const { return unconverted_; }
  // Rows taken out of a change to auction because they sell more than one piece.
  const std::vector<int>& many_pieces() const { return many_pieces_; }
  const std::vector<int>& too_long() const { return too_long_; }

 private:
  Grid& grid_;
  std::vector<int> rows_;
  std::vector<int> unconverted_;
  std::vector<int> many_pieces_;
  std::vector<int> too_long_;
};

struct BulkOutcome {
  int changed = 0;                  // marked rows the fields were applied to
  std::vector<int> unconverted;     // marked rows left as they were
  std::vector<int> many_pieces;     // marked rows left as they were: no auction of many
  std::vector<int> title_too_long;  // rows whose title had no room for the sale word
  BulkUndo undo;                    // the rows whose cells really changed
};

// Applies the ticked fields to the marked rows in the window's order: sale method,
// description addition, sale word of the titles, delivery methods, delivery terms, payment terms,
// payment methods, delivery price, minimum feedback, margin tax, identification, price offers, VAT,
// open time, postal code and abroad flag, condition, category.
BulkOutcome apply_bulk_fields(Grid& grid, const BulkFields& fields);

// Puts back the cells the change wrote, in every row that still reads as the change left
// it (marks aside), found at its old place or, after a move, elsewhere in the grid.
// Returns the number of rows put back.
int undo_bulk_change(Grid& grid, const BulkUndo& undo);
