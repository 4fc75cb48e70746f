/*
 * Applies the bulk-edit fields to the rows marked in a listing grid and records how to take the
 * change back. apply_bulk_fields builds a BulkRows set from the "x" marks and copies each marked
 * row. It then runs the sale-method conversion first, because that conversion can drop rows from
 * the set so that no later write reaches them. The plain column writes follow, and each marked row
 * is finally compared with its copy to build the undo record. undo_bulk_change writes the old
 * values back into rows that still match the recorded after-state, and looks elsewhere in the grid
 * when a row has moved.
 */
#include "bulk/bulk_apply.h"

#include <charconv>
#include <cmath>

#include "listing/listing_row.h"
#include "listings/closed_listings.h"
#include "queue/start_time.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// Only the first comma becomes a point: "1,5" gives "1.5", but "1,5,2" gives "1.5,2".
std::string first_comma_to_point(std::string text) {
  if (const auto at = text.find(','); at != std::string::npos) text[at] = '.';
  return text;
}

// "%.2f" with "." whatever the process locale says.
std::string two_decimals(double value) {
  char buf[64];
  // Two fixed decimals, so 11.5 gives "11.50"; a conversion error gives the empty text.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  if (ec != std::errc()) return {};
  std::string out(buf, end);
  // A small negative value such as -0.001 rounds to "-0.00", which is shown as "0.00".
  if (out == "-0.00") out = "0.00";
  return out;
}

// One character per box, in order: {true, false, true, false, false} gives "10100". `values` must
// hold at least `count` entries.
std::string flags(const bool* values, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += values[i] ? '1' : '0';
  return out;
}

// The empty text counts as all digits, so callers check emptiness or length themselves.
bool all_digits(const std::string& text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

// Each ticked group is checked in a fixed order and the first failure is returned. Empty
// delivery-price and feedback texts are not checked, but the VAT text gets no comma conversion, so
// "24,5" is read as it stands.
std::string bulk_field_error(const BulkFields& f) {
  if (f.mtk && !f.toimituskulut.empty()) {
    const double v = desimaaliluvuksi(first_comma_to_point(f.toimituskulut));
    if (v < 0 || v > 200) return "Toimituskulujen tulee olla desimaaliluku!";
  }
  if (f.mpr && !f.palauteraja.empty()) {
    const int v = kokonaisluvuksi(f.palauteraja);
    if (v < 0 || v > 200) return "Palauterajan tulee olla kokonaisluku (0-200)";
  }
  if (f.mal) {
    const double v = desimaaliluvuksi(f.alvp);
    if (v < 0 || v > 99) return "Alv prosentti tulee olla luku (0-99)";
  }
  if (f.mao) {
    const double v = desimaaliluvuksi(first_comma_to_point(f.aukiolo));
    if (v < min_open_days || v > max_open_days)
      return "Aukiolon tulee olla desimaaliluku (0.1 - " +
             std::to_string(static_cast<int>(max_open_days)) + ")";
  }
  // "null" in any letter case means abroad and skips the postal checks. Otherwise the text must be
  // exactly five ASCII digits: "0010" fails on length and "00a00" fails on digits.
  if (f.mpn && lower_cp1252(f.postinumero) != "null") {
    if (f.postinumero.empty()) return "Postinumero ei voi olla tyhj\xe4!";
    if (f.postinumero.size() != 5) return "Postinumeron tulee olla 5 merkki\xe4 pitk\xe4!";
    if (!all_digits(f.postinumero)) return "Virheellinen postinumero!";
  }
  if (f.mov && f.osastoid.empty()) return "Valitse ensin osasto!";
  // size() counts bytes, so a three-byte word passes.
  if (f.mot && f.otsikkosana.size() < 3) return "Teksti on oltava v\xe4hint\xe4\xe4n 3 merkki\xe4";
  return {};
}

BulkRows::BulkRows(Grid& grid) : grid_(grid) {
  // Rows are collected from row 1 on, in grid order, and row 0 is never taken.
  for (int r = 1; r < grid.row_count(); ++r)
    if (grid.cell(col::Valitse, r) == "x") rows_.push_back(r);
}

int BulkRows::aseta_valituille(const std::string& text, int column) {
  for (int r : rows_) grid_.set_cell(column, r, text);
  return static_cast<int>(rows_.size());
}

int BulkRows::lisays_valituille(const std::string& addition) {
  for (int r : rows_)
    grid_.set_cell(col::Kuvaus, r, tee_lisays_2(grid_.cell(col::Kuvaus, r), addition));
  return static_cast<int>(rows_.size());
}

int BulkRows::valitut_ostaheti() {
  std::vector<int> kept;
  for (int r : rows_) {
    const double s = desimaaliluvuksi(grid_.cell(col::Lahtohinta, r));
    const double i = desimaaliluvuksi(grid_.cell(col::Korotus, r));
    const std::string& tyyli = grid_.cell(col::Tyyli, r);
    // A row that already offered buy-now keeps its price; an unreadable price is no price.
    const bool keep_price =
        desimaaliluvuksi(grid_.cell(col::OstaHeti, r)) > 0 && !tyyli.empty() && tyyli != "1";
    if (!keep_price) {
      // Without a readable starting price and increase there is no price to offer.
      if (s < 0 || i < 0 || s + i <= 0) {
        unconverted_.push_back(r);
        continue;
      }
      grid_.set_cell(col::OstaHeti, r, two_decimals(s + i));
    }
    grid_.set_cell(col::Lahtohinta, r, "");
    grid_.set_cell(col::Korotus, r, "");
    grid_.set_cell(col::Tyyli, r, "3");
    kept.push_back(r);
  }
  // Refused rows leave the set here, so later writes in apply_bulk_fields skip them and they are
  // not counted as changed.
  rows_ = std::move(kept);
  return static_cast<int>(rows_.size());
}

int BulkRows::valitut_huutokaupaksi() {
  std::vector<int> kept;
  for (int r : rows_) {
    // An auction sells one piece; the editor refuses more, so the change does too.
    if (kokonaisluvuksi(grid_.cell(col::Kpl, r)) > 1) {
      many_pieces_.push_back(r);
      continue;
    }
    const double s = desimaaliluvuksi(grid_.cell(col::Lahtohinta, r));
    const double i = desimaaliluvuksi(grid_.cell(col::Korotus, r));
    // Readable start and increase prices are kept as they are. Only when either one is negative
    // are both derived from the buy-now price.
    if (s < 0 || i < 0) {
      // Both derived from the buy-now price; without one the row cannot become an auction.
      const double b = desimaaliluvuksi(grid_.cell(col::OstaHeti, r));
      // The increase is the default increase for the start price that results from the buy-now
      // price minus its own default increase. Start plus increase therefore still adds up to the
      // old buy-now price b. When b <= 0, m2 is 0 and the row is refused just below.
      const double m2 = b > 0 ? default_minimikorotus(b - default_minimikorotus(b)) : 0;
      if (b <= 0 || b - m2 < 0) {
        unconverted_.push_back(r);
        continue;
      }
      grid_.set_cell(col::Lahtohinta, r, two_decimals(b - m2));
      grid_.set_cell(col::Korotus, r, two_decimals(m2));
    }
    grid_.set_cell(col::OstaHeti, r, "");
    grid_.set_cell(col::Tyyli, r, "1");
    kept.push_back(r);
  }
  rows_ = std::move(kept);
  return static_cast<int>(rows_.size());
}

int BulkRows::otsikot_valituille(const std::string& word, bool add) {
  for (int r : rows_) {
    std::string title = grid_.cell(col::Title, r);
    if (add) {
      // A title with no room for the word is listed but stays in the set, so later fields still
      // reach that row and it is counted as changed.
      if (!add_sale_word(title, word)) {
        too_long_.push_back(r);
        continue;
      }
    } else {
      remove_sale_word(title, word);
    }
    // The title is written only when it really changed, so the undo comparison sees no change for
    // rows the word did not affect.
    if (title != grid_.cell(col::Title, r)) grid_.set_cell(col::Title, r, title);
  }
  return static_cast<int>(rows_.size());
}

BulkOutcome apply_bulk_fields(Grid& grid, const BulkFields& f) {
  BulkRows rows(grid);
  std::vector<std::vector<std::string>> before;
  // The copies and the list of marked rows are taken before any conversion removes rows, so the
  // undo comparison covers every marked row.
  for (int r : rows.rows()) before.push_back(grid.row(r));
  const std::vector<int> marked = rows.rows();

  if (f.mkt) {
    // Any kauppatapa other than 0 or 1 converts nothing.
    if (f.kauppatapa == 1) rows.valitut_ostaheti();
    if (f.kauppatapa == 0) rows.valitut_huutokaupaksi();
  }
  if (f.lkk) rows.lisays_valituille(f.lisays_kuvaukseen);
  if (f.mot) rows.otsikot_valituille(f.otsikkosana, f.otsikkotapa == 0);
  if (f.mtt) rows.aseta_valituille(flags(f.deliverystyle, 5), col::Toimitustavat);
  if (f.mte) rows.aseta_valituille(f.toimitusehdot, col::Toimitusehdot);
  if (f.mme) rows.aseta_valituille(f.maksuehdot, col::Maksuehdot);
  if (f.mmt) rows.aseta_valituille(flags(f.buystyle, 6), col::Maksutavat);
  if (f.mtk) rows.aseta_valituille(first_comma_to_point(f.toimituskulut), col::Kulut);
  if (f.mpr) rows.aseta_valituille(f.palauteraja, col::Minimifb);
  if (f.mmv) rows.aseta_valituille(f.marginaalivero ? "1" : "", col::Marginaalivero);
  if (f.mvt) rows.aseta_valituille(f.tunnistautuminen ? "1" : "", col::Useauth);
  // Price offers store "0" when off, whereas margin tax and identification store the empty text.
  if (f.she) rows.aseta_valituille(f.hintaehdotukset ? "1" : "0", col::Hintaehdotus);
  if (f.mal) rows.aseta_valituille(f.alvp, col::Alv);
  // Stored with "." as every decimal cell is, so that "0,5" stays half a day.
  if (f.mao) rows.aseta_valituille(first_comma_to_point(f.aukiolo), col::Aukioloaika);
  if (f.mpn) {
    const bool abroad = lower_cp1252(f.postinumero) == "null";
    rows.aseta_valituille(abroad ? "1" : "0", col::Ulkomaat);
    rows.aseta_valituille(abroad ? "" : f.postinumero, col::Postinumero);
  }
  // Condition indexes 0..4 are stored as "1".."5"; an index outside that range writes nothing.
  if (f.mkl && f.kuntoluokitus >= 0 && f.kuntoluokitus <= 4)
    rows.aseta_valituille(std::to_string(f.kuntoluokitus + 1), col::Kunto);
  if (f.mov) {
    rows.aseta_valituille(f.osastoid, col::OsastonId);
    rows.aseta_valituille(f.osasto, col::Osasto);
  }

  BulkOutcome out;
  // This counts the rows still in the set, so rows that failed conversion are excluded and rows
  // whose title was too long are included.
  out.changed = static_cast<int>(rows.rows().size());
  out.unconverted = rows.unconverted();
  out.many_pieces = rows.many_pieces();
  out.title_too_long = rows.too_long();
  for (std::size_t k = 0; k < marked.size(); ++k) {
    const int r = marked[k];
    // Only rows with at least one changed cell enter the undo record.
    if (grid.row(r) != before[k]) out.undo.rows.push_back({r, before[k], grid.row(r)});
  }
  return out;
}

namespace {
// The row reads as the change left it; its mark may have changed since.
bool as_left(const std::vector<std::string>& row, const std::vector<std::string>& after) {
  if (row.size() != after.size()) return false;
  // Column 0 and the mark column are not compared, so a row counts as unchanged even after it has
  // been unmarked or remarked.
  for (std::size_t c = 1; c < row.size(); ++c)
    if (static_cast<int>(c) != col::Valitse && row[c] != after[c]) return false;
  return true;
}
}  // namespace

int undo_bulk_change(Grid& grid, const BulkUndo& undo) {
  // Marks grid rows already used, so two records can never restore into the same row.
  std::vector<bool> used(static_cast<std::size_t>(grid.row_count()), false);
  int restored = 0;
  for (const BulkUndo::Row& change : undo.rows) {
    int target = -1;
    // The row's recorded place is tried first, and only if it no longer matches is the whole grid
    // scanned from row 1.
    if (change.row < grid.row_count() && !used[static_cast<std::size_t>(change.row)] &&
        as_left(grid.row(change.row), change.after))
      target = change.row;
    for (int r = 1; target < 0 && r < grid.row_count(); ++r)
      if (!used[static_cast<std::size_t>(r)] && as_left(grid.row(r), change.after)) target = r;
    // A record with no matching row is skipped and not counted, so the return value can be below
    // undo.rows.size().
    if (target < 0) continue;
    used[static_cast<std::size_t>(target)] = true;
    // Only cells the change altered are written back, again leaving column 0 and the mark alone.
    for (std::size_t c = 1; c < change.before.size(); ++c)
      if (static_cast<int>(c) != col::Valitse && change.before[c] != change.after[c])
        grid.set_cell(static_cast<int>(c), target, change.before[c]);
    ++restored;
  }
  return restored;
}
