/*
 * The bulk-edit window builds its check boxes and fields, enables each field only while its box is
 * ticked, gathers them into BulkFields and applies them. naytalomake opens the window: it records
 * the calling window (queue, closed or open listings), clears every box and disables the caller,
 * which FormClose enables again. teeClick validates the fields. For open listings it hands them to
 * on_open_listings; otherwise it writes them into the grid and keeps one undo record per grid for
 * kumoa_viimeisin. The window closes when it loses focus, except to its own message boxes or while
 * the category chooser is visible.
 */
#include "bulk/tform11.h"

#include "app/app.h"
#include "editor/tform3.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "queue/tform1.h"

// Shown read-only in the addition memo while the addition box is unticked.
const char* const TForm11::instruction =
    "Kuvauksessa voi olla 1 lis\xe4ys. Mahd. aikaisempi korvautuu uudella. Tyhj\xe4 kentt\xe4 "
    "poistaa. \xc4l\xe4 muokkaa kent\xe4n erottimia &shy; itse. Niit\xe4 saa olla vain 2kpl, "
    "alussa ja lopussa.";

namespace {
CheckBox box(const char* caption, bool visible = true) {
  CheckBox b;
  b.caption = caption;
  b.visible = visible;
  return b;
}
Edit edit(const char* text, int max_length = 0, bool read_only = false) {
  Edit e;
  e.text = text;
  e.max_length = max_length;
  e.read_only = read_only;
  return e;
}
}  // namespace

// The invisible, captionless delivery and payment boxes are still read by kentat, so their indexes
// match the five and six entries of the BulkFields arrays.
TForm11::TForm11(App& app) : Form(app) {
  caption = "Muokkaa kohteiden tietoja";
  mtt = box("Toimitustavat:");
  mmt = box("Maksutavat:");
  mov = box("Osasto:");
  mkt = box("Kauppatapa:");
  mtk = box("Toimituskulut Suomeen:");
  mkl = box("Kuntoluokitus:");
  mal = box("Alv prosentti:");
  mmv = box("Marginaalivero:");
  mpn = box("Postinumero:");
  she = box("Salli hintaehdotukset:");
  mpr = box("Minimipalaute rajoitus:");
  mvt = box("Vaadi tunnistautumista:");
  mao = box("Aukiolo");
  mte = box("Toimitusehdot:");
  mme = box("Maksuehdot:");
  lkk = box("Lis\xe4ys kohteen kuvaukseen:");
  mot = box("Otsikot:");

  Deliverystyle1 = box("Toimitus");
  Deliverystyle2 = box("", false);
  Deliverystyle3 = box("Nouto");
  Deliverystyle4 = box("", false);
  Deliverystyle5 = box("", false);
  Buystyle1 = box("Tilisiirto");
  Buystyle2 = box("", false);
  Buystyle3 = box("K\xe4teinen");
  Buystyle4 = box("", false);
  Buystyle5 = box("", false);
  Buystyle6 = box("Mobile pay");
  Osasto = edit("Valitse", 0, true);
  osastoid = edit("", 0, true);
  kauppatapa.items = {"Huutokauppa", "Ostaheti"};
  // The defaults match the BulkFields defaults: buy-now sale and the first condition.
  kauppatapa.item_index = 1;
  toimituskulut = edit("");
  kuntoluokitus.items = {"Uusi", "Uuden veroinen", "Hyv\xe4", "Tyydytt\xe4v\xe4", "Heikko"};
  kuntoluokitus.item_index = 0;
  alvp = edit("24", 5);
  marginaalivero = box("");
  postinumero = edit("", 5);
  Label17.caption = "Lue";
  Label17.font_color = rgb(0, 0, 255);
  Label17_hint = "Kirjoita NULL jos sijaitsee ulkomailla";
  hintaehdotukset = box("");
  palauteraja = edit("0", 3);
  tunnistautuminen = box("");
  aukiolo = edit("");
  toimitusehdot.max_length = 1500;
  maksuehdot.max_length = 1000;
  // The memo starts read-only with the instruction; mttClick swaps it for an empty editable text
  // when the addition box is ticked.
  lisays_kuvaukseen.set_text(instruction);
  lisays_kuvaukseen.read_only = true;
  otsikkotapa.items = {"Lis\xe4\xe4 otsikoihin", "Poista otsikoista"};
  otsikkotapa.item_index = 0;
  otsikkosana = edit("ALE!", 20);

  tee = make_button("Muuta valittuihin kohteisiin", false);
  kumoa = make_button("Kumoa edellinen muutos", false);
  XiButton3 = make_button("Peruuta");
  update_enabling();
  app.note_created("TForm11");
}

Form& TForm11::calling_window() {
  // The queue window is also the answer for any caller not matched above.
  switch (caller_) {
    case Caller::closed:
      return app().form5();
    case Caller::open:
      return app().form9();
    case Caller::queue:
      break;
  }
  return app().form1();
}

void TForm11::naytalomake(Caller caller) {
  caller_ = caller;
  switch (caller) {
    case Caller::queue:
      kohdetaulukko = &app().form1().sg;
      break;
    case Caller::closed:
      kohdetaulukko = &app().form5().sg;
      break;
    case Caller::open:
      // The open listings change on the marketplace, through that window's edit run.
      kohdetaulukko = nullptr;
      break;
  }
  // Open time and titles are off for open listings, and kentat also checks enabled, so neither can
  // reach the open-listings edit run.
  mao.enabled = caller != Caller::open;
  // The open listings' edit run does not change titles.
  mot.enabled = caller != Caller::open;
  // Every box starts unticked on each opening, so fields from an earlier use never apply by
  // accident.
  for (CheckBox* b : {&mtt, &mmt, &mov, &mkt, &mtk, &mkl, &mal, &mmv, &mpn, &she, &mpr, &mvt, &mao,
                      &mte, &mme, &lkk, &mot})
    b->checked = false;
  lisays_kuvaukseen.set_text(instruction);
  lisays_kuvaukseen.read_only = true;
  update_enabling();
  update_undo_commands();
  BringToFront();
  // Stays disabled until FormClose enables it again.
  calling_window().enabled = false;
}

void TForm11::update_enabling() {
  toimitus.enabled = mtt.checked;
  for (CheckBox* b :
       {&Deliverystyle1, &Deliverystyle2, &Deliverystyle3, &Deliverystyle4, &Deliverystyle5})
    b->enabled = mtt.checked;
  maksu.enabled = mmt.checked;
  for (CheckBox* b : {&Buystyle1, &Buystyle2, &Buystyle3, &Buystyle4, &Buystyle5, &Buystyle6})
    b->enabled = mmt.checked;
  Osasto.enabled = osastoid.enabled = mov.checked;
  kauppatapa.enabled = mkt.checked;
  toimituskulut.enabled = mtk.checked;
  kuntoluokitus.enabled = mkl.checked;
  alvp.enabled = mal.checked;
  marginaalivero.enabled = mmv.checked;
  postinumero.enabled = Label17.enabled = mpn.checked;
  hintaehdotukset.enabled = she.checked;
  palauteraja.enabled = mpr.checked;
  tunnistautuminen.enabled = mvt.checked;
  aukiolo.enabled = mao.checked;
  toimitusehdot.enabled = mte.checked;
  maksuehdot.enabled = mme.checked;
  otsikkotapa.enabled = otsikkosana.enabled = mot.checked;
  // Read-only and disabled fields look it: the edits' colours are set by the window.
  for (Edit* e : {&Osasto, &osastoid, &toimituskulut, &alvp, &postinumero, &palauteraja, &aukiolo,
                  &otsikkosana}) {
    e->color = e->enabled ? clWhite : rgb(240, 240, 240);
    e->font_color = e->enabled ? clBlack : rgb(120, 120, 120);
  }
  // The apply button is usable only while at least one box counts as ticked, with disabled
  // open-time and title boxes excluded.
  tee.enabled = kentat().any();
}

// The handler for every box; only the addition box also resets the memo, and unticking it discards
// what was typed.
void TForm11::mttClick(CheckBox& sender) {
  if (&sender == &lkk) {
    // The instruction stands in the memo until the user means to write an addition.
    lisays_kuvaukseen.set_text(lkk.checked ? "" : instruction);
    lisays_kuvaukseen.read_only = !lkk.checked;
  }
  update_enabling();
}

BulkFields TForm11::kentat() const {
  BulkFields f;
  f.mtt = mtt.checked;
  const CheckBox* delivery[] = {&Deliverystyle1, &Deliverystyle2, &Deliverystyle3, &Deliverystyle4,
                                &Deliverystyle5};
  for (int i = 0; i < 5; ++i) f.deliverystyle[i] = delivery[i]->checked;
  f.mmt = mmt.checked;
  const CheckBox* pay[] = {&Buystyle1, &Buystyle2, &Buystyle3, &Buystyle4, &Buystyle5, &Buystyle6};
  for (int i = 0; i < 6; ++i) f.buystyle[i] = pay[i]->checked;
  f.mov = mov.checked;
  f.osasto = Osasto.text;
  f.osastoid = osastoid.text;
  f.mkt = mkt.checked;
  f.kauppatapa = kauppatapa.item_index;
  f.mtk = mtk.checked;
  f.toimituskulut = toimituskulut.text;
  f.mkl = mkl.checked;
  f.kuntoluokitus = kuntoluokitus.item_index;
  f.mal = mal.checked;
  f.alvp = alvp.text;
  f.mmv = mmv.checked;
  f.marginaalivero = marginaalivero.checked;
  f.mpn = mpn.checked;
  f.postinumero = postinumero.text;
  f.she = she.checked;
  f.hintaehdotukset = hintaehdotukset.checked;
  f.mpr = mpr.checked;
  f.palauteraja = palauteraja.text;
  f.mvt = mvt.checked;
  f.tunnistautuminen = tunnistautuminen.checked;
  // An open-time or title box ticked but disabled counts as unticked.
  f.mao = mao.checked && mao.enabled;
  f.aukiolo = aukiolo.text;
  f.mte = mte.checked;
  f.toimitusehdot = toimitusehdot.text();
  f.mme = mme.checked;
  f.maksuehdot = maksuehdot.text();
  f.lkk = lkk.checked;
  // The addition is empty unless its box is ticked, so the instruction text is never written into
  // descriptions.
  f.lisays_kuvaukseen = lkk.checked ? lisays_kuvaukseen.text() : "";
  f.mot = mot.checked && mot.enabled;
  f.otsikkotapa = otsikkotapa.item_index;
  f.otsikkosana = otsikkosana.text;
  return f;
}

void TForm11::OsastoClick() {
  if (!mov.checked) return;
  // Disabled while the chooser is open; because the chooser is visible, FormDeactivate does not
  // close this window meanwhile.
  enabled = false;
  app().form3().show_chooser(osastoid.text);
}

DialogResult TForm11::message(const std::string& text) {
  // The box takes the focus from this window, which must not close it.
  own_dialog_ = true;
  const DialogResult result = app().dialogs().message(text, DialogButtons::Ok);
  own_dialog_ = false;
  return result;
}

void TForm11::teeClick() {
  const BulkFields fields = kentat();
  // Nothing is checked or applied when no box counts as ticked.
  if (!fields.any()) return;
  if (const std::string error = bulk_field_error(fields); !error.empty()) {
    message(error);
    return;
  }
  // Open listings are not written here: the window closes first and the caller's handler gets the
  // fields.
  if (caller_ == Caller::open || kohdetaulukko == nullptr) {
    Close();
    if (on_open_listings) on_open_listings(fields);
    return;
  }
  // Captured before Close, so the undo record and the queue's modified flag go to the grid that
  // was actually changed.
  const Caller grid = caller_;
  BulkOutcome outcome = apply_bulk_fields(*kohdetaulukko, fields);
  // Only the last change can be taken back; one that changed no cell keeps the one before.
  if (!outcome.undo.rows.empty())
    (grid == Caller::queue ? undo_queue_ : undo_closed_) = std::move(outcome.undo);
  // Runs before Close, so the undo button and the queue's menu command already reflect the new
  // record.
  after_change(grid);
  Close();
  std::vector<std::string> refusals;
  if (!outcome.unconverted.empty()) {
    std::string rows;
    // Row numbers are grid rows joined by ", ": rows 3 and 7 give "3, 7".
    for (int r : outcome.unconverted) rows += (rows.empty() ? "" : ", ") + std::to_string(r);
    refusals.push_back("Kauppatapaa ei voitu muuttaa " +
                       std::to_string(outcome.unconverted.size()) +
                       " kohteeseen, koska niiden hintoja ei voitu lukea (rivit " + rows +
                       ").\r\n\r\nN\xe4ihin kohteisiin ei tehty muutoksia.");
  }
  if (!outcome.many_pieces.empty()) {
    std::string rows;
    for (int r : outcome.many_pieces) rows += (rows.empty() ? "" : ", ") + std::to_string(r);
    refusals.push_back("Kauppatapaa ei voitu muuttaa " +
                       std::to_string(outcome.many_pieces.size()) +
                       " kohteeseen, koska huutokaupassa myyd\xe4\xe4n vain yksi kappale (rivit " +
                       rows + ").\r\n\r\nN\xe4ihin kohteisiin ei tehty muutoksia.");
  }
  if (!outcome.title_too_long.empty())
    refusals.push_back("Teksti\xe4 ei voitu lis\xe4t\xe4 " +
                       std::to_string(outcome.title_too_long.size()) +
                       ":een,\r\n\r\nkoska otsikossa ei ollut riitt\xe4v\xe4sti tilaa!");
  // Nothing changed: why comes before the count of none.
  const std::string count = "Tietoja muutettu " + std::to_string(outcome.changed) + " kohteeseen!";
  // With changes, the count comes first and the refusals follow; with none, the refusals come
  // first and the zero count last.
  if (outcome.changed > 0) app().dialogs().show_message(count);
  for (const std::string& refusal : refusals) app().dialogs().show_message(refusal);
  if (outcome.changed == 0) app().dialogs().show_message(count);
}

void TForm11::after_change(Caller grid) {
  // The queue is marked modified whenever it holds an undo record, including one kept from an
  // earlier change.
  if (grid == Caller::queue && can_undo(Caller::queue)) app().form1().list_modified = true;
  update_undo_commands();
}

bool TForm11::can_undo(Caller grid) const {
  if (grid == Caller::queue) return !undo_queue_.empty();
  if (grid == Caller::closed) return !undo_closed_.empty();
  // Open listings never have anything to undo.
  return false;
}

void TForm11::update_undo_commands() {
  kumoa.visible = caller_ != Caller::open;
  kumoa.enabled = can_undo(caller_);
  // The queue window's menu command follows the queue's record whichever grid this window serves.
  app().form1().Kumoaryhmamuokkaus1.enabled = can_undo(Caller::queue);
}

int TForm11::kumoa_viimeisin(Caller grid) {
  if (grid == Caller::open) return 0;
  BulkUndo& undo = grid == Caller::queue ? undo_queue_ : undo_closed_;
  Grid& target = grid == Caller::queue ? app().form1().sg : app().form5().sg;
  const int total = static_cast<int>(undo.rows.size());
  if (total == 0) return 0;
  // Rows edited since the change are left alone and are not counted in restored.
  const int restored = undo_bulk_change(target, undo);
  // The record is dropped even when some rows were not restored, so a second call returns 0. With
  // total 5 and restored 3, the message reports 2 rows left unrestored.
  undo.rows.clear();
  if (grid == Caller::queue && restored > 0) app().form1().list_modified = true;
  update_undo_commands();
  std::string text = "Muutos kumottu " + std::to_string(restored) + " kohteesta.";
  if (restored < total)
    text += "\r\n\r\n" + std::to_string(total - restored) +
            " kohdetta oli muutettu sen j\xe4lkeen, eik\xe4 niit\xe4 palautettu.";
  message(text);
  return restored;
}

void TForm11::kumoaClick() {
  // Does nothing for open listings, whose undo button naytalomake hides.
  if (caller_ != Caller::open) kumoa_viimeisin(caller_);
}

// "Peruuta"
void TForm11::XiButton3Click() { Close(); }

void TForm11::FormDeactivate() {
  // Only a focus loss while visible, not caused by this window's own message box and not to the
  // category chooser, closes the window.
  if (visible && !own_dialog_ && !app().form3().visible) Close();
}

// Uses caller_, so the same window naytalomake disabled is enabled again.
void TForm11::FormClose() { calling_window().enabled = true; }
