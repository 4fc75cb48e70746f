#pragma once
// TForm10: feedback management.
#include <string>

#include "app/form.h"
#include "util/controls.h"
#include "util/grid.h"

class TForm10 : public Form {
 public:
  explicit TForm10(App& app);

  // Columns of sg10.
  enum Col : int {
    Nro = 0,
    Kohde = 1,
    Nimi = 2,
    Tunnus = 3,
    Rooli = 4,
    Saatu = 5,
    SaajanNimi = 6,
    Purchaseid = 7,
    Valitse = 8,
    Tila = 9,
    Count = 10,
  };
  enum class MouseButton { Left, Right };

  Grid sg10{Count, 2};
  Button xb5;        // "Hae antamattomia palautteita"
  Button XiButton1;  // "Päivitä"
  Button XiButton2;  // "Näytä saadut palautteet"
  Label Edit1_label;
  Edit Edit1;          // page number 1..10
  Memo palauteteksti;  // the feedback text
  RadioGroup savy;     // rating
  Button XiButton4;    // "Anna palautteet"
  Panel progress;
  ProgressBar prog;
  Label progresstitle;
  Button progressstop;
  bool busy = false;  // a fetch or a feedback run is going on

  void xb5Click();
  void XiButton4Click();
  bool annapalaute(int row);
  void sg10MouseDown(int col, int row, MouseButton button);
  // True when a page was opened.
  bool sg10DblClick(int col, int row);
  void XiButton2Click();
  void Edit1Change();
  void tyhjenna();
  void naytapaneeli10(const std::string& title, int maximum, bool stop_enabled);
  void piilotapaneeli();
  void progressstopClick();
  CellStyle sg10DrawCell(int col, int row) const;

 protected:
  bool FormCloseQuery() override;
  // Sets the stop flag and enables the main window again.
  void FormClose() override;

 private:
  int marked_count() const;
  void set_busy(bool on);
  // Ends a run; a close asked for during it happens now.
  void finish_run();
  bool close_pending_ = false;
};
