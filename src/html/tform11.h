#pragma once
// TForm11: bulk edit of listings.
#include <functional>

#include "app/form.h"
#include "html/bulk_fields.h"
#include "util/controls.h"

class TForm11 : public Form {
 public:
  explicit TForm11(App& app);

  // The grid the window was opened for.
  enum class Caller { queue, closed, open };
  // Opens the window over the calling window's grid.
  void naytalomake(Caller caller);

  // For the open-listings grid the checked fields are handed over here after validation
  // (the open-listings window sets it); the window closes first.
  std::function<void(const BulkFields&)> on_open_listings;

 protected:
  // Enables the main window again.
  void FormClose() override;

 private:
  Caller caller_ = Caller::queue;
};
