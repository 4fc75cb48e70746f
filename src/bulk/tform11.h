#pragma once
// TForm11: bulk edit of listings.
#include <functional>
#include <string>

#include "app/form.h"
#include "app/services.h"
#include "bulk/bulk_apply.h"
#include "bulk/bulk_fields.h"
#include "util/controls.h"
#include "util/grid.h"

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

  // Enabling boxes; their captions are the fields' labels.
  CheckBox mtt, mmt, mov, mkt, mtk, mkl, mal, mmv, mpn, she, mpr, mvt, mao, mte, mme, lkk, mot;

  Panel toimitus;  // delivery methods; 2, 4 and 5 are not offered and stay unticked
  CheckBox Deliverystyle1, Deliverystyle2, Deliverystyle3, Deliverystyle4, Deliverystyle5;
  Panel maksu;  // payment methods; 2, 4 and 5 are not offered and stay unticked
  CheckBox Buystyle1, Buystyle2, Buystyle3, Buystyle4, Buystyle5, Buystyle6;
  Edit Osasto, osastoid;  // filled by the category chooser
  ComboBox kauppatapa;    // "Huutokauppa", "Ostaheti"
  Edit toimituskulut;
  ComboBox kuntoluokitus;  // "Uusi" .. "Heikko"
  Edit alvp;
  CheckBox marginaalivero;
  Edit postinumero;
  Label Label17;  // "Lue": how to mark a listing abroad
  std::string Label17_hint;
  CheckBox hintaehdotukset;
  Edit palauteraja;
  CheckBox tunnistautuminen;
  Edit aukiolo;
  Memo toimitusehdot, maksuehdot, lisays_kuvaukseen;
  ComboBox otsikkotapa;  // "Lisää otsikoihin", "Poista otsikoista"
  Edit otsikkosana;      // the sale word

  Button tee;        // "Muuta valittuihin kohteisiin"
  Button kumoa;      // takes back the last bulk change of the calling grid
  Button XiButton3;  // "Peruuta"

  static const char* const instruction;

  // The common click handler of the enabling boxes.
  void mttClick(CheckBox& sender);
  // A click on the category fields: the chooser writes into them when it closes.
  void OsastoClick();
  void teeClick();
  void kumoaClick();
  void XiButton3Click();
  // Another window of the program became active.
  void FormDeactivate();

  // The fields as they stand, each with its box.
  BulkFields kentat() const;
  // The window that opened this one, whose grid the changes go to.
  Caller caller() const { return caller_; }
  Form& calling_window();
  Grid* kohdetaulukko = nullptr;

  // Takes back the last bulk change of the queue or the closed listings; returns the
  // number of rows put back. The change is forgotten afterwards either way.
  int kumoa_viimeisin(Caller grid);
  bool can_undo(Caller grid) const;

 protected:
  // Enables the calling window again.
  void FormClose() override;

 private:
  void update_enabling();
  void update_undo_commands();
  void after_change(Caller grid);
  DialogResult message(const std::string& text);
  Caller caller_ = Caller::queue;
  bool own_dialog_ = false;  // one of this window's message boxes is up
  BulkUndo undo_queue_, undo_closed_;
};
