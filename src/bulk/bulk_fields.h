#pragma once
// What the bulk-edit window hands over: each field with its enabling box. The queue and
// closed-listings grids get the fields written into their rows by the bulk-edit window;
// the open-listings window copies them into the listing editor, one listing at a time.
#include <string>

struct BulkFields {
  // Each group applies only when its box is ticked.
  bool mtt = false;  // delivery methods
  bool deliverystyle[5] = {false, false, false, false, false};
  bool mmt = false;  // payment methods
  bool buystyle[6] = {false, false, false, false, false, false};
  bool mov = false;  // category
  std::string osasto = "Valitse";
  std::string osastoid;
  bool mkt = false;    // sale method
  int kauppatapa = 1;  // 0 "Huutokauppa", 1 "Ostaheti"
  bool mtk = false;    // delivery price in Finland
  std::string toimituskulut;
  bool mkl = false;       // condition
  int kuntoluokitus = 0;  // 0 "Uusi" .. 4 "Heikko"
  bool mal = false;       // VAT percent
  std::string alvp = "24";
  bool mmv = false;  // margin tax
  bool marginaalivero = false;
  bool mpn = false;  // postal code; "null" in any case means abroad
  std::string postinumero;
  bool she = false;  // price offers
  bool hintaehdotukset = false;
  bool mpr = false;  // minimum feedback
  std::string palauteraja = "0";
  bool mvt = false;  // identification required
  bool tunnistautuminen = false;
  bool mao = false;  // open time in days (never for open listings)
  std::string aukiolo;
  bool mte = false;  // delivery terms
  std::string toimitusehdot;
  bool mme = false;  // payment terms
  std::string maksuehdot;
  bool lkk = false;  // description addition
  std::string lisays_kuvaukseen;
  bool mot = false;     // sale word added to or removed from titles (queue and closed only)
  int otsikkotapa = 0;  // 0 "Lisää otsikoihin", 1 "Poista otsikoista"
  std::string otsikkosana = "ALE!";

  bool any() const {
    return mtt || mmt || mov || mkt || mtk || mkl || mal || mmv || mpn || she || mpr || mvt ||
           mao || mte || mme || lkk || mot;
  }
};

// The description with `addition` put in as its one addition between two "&shy;" markers
// (found without regard to letter case). The existing addition is the last pair of markers
// when the closing one is not followed by a letter or digit, as this routine writes it;
// soft hyphens inside words are the text's own and nothing between them goes. Without an
// addition the new one goes to the end; an empty addition removes the existing one.
std::string tee_lisays_2(const std::string& description, const std::string& addition);
