// The closed listings window's fetching: the seller's closed unsold listings page by page,
// each listing's document (from the cache or the API) and pictures, and visitor counts.
#include "app/app.h"
#include "app/fetch_failure.h"
#include "app/tform7.h"
#include "listings/closed_listings.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "net/download.h"
#include "net/http.h"
#include "net/json.h"
#include "net/paged_fetch.h"
#include "net/transport.h"
#include "queue/tform1.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
std::string cache_folder(const App& a) { return a.data_folder + "cache"; }
}  // namespace

void TForm5::Edit1Exit() {
  const int v = kokonaisluvuksi(Edit1.text);
  if (v < 0) Edit1.text = "0";
}

void TForm5::Edit2Exit() {
  const int v = kokonaisluvuksi(Edit2.text);
  if (v < 1)
    Edit2.text = "50";
  else if (v > 9999)
    Edit2.text = "9999";
}

void TForm5::Edit2Enter() {
  Edit2Exit();
  xb5Click();
}

void TForm5::xb5Click() {
  if (busy) return;
  App& a = app();
  Edit1Exit();
  Edit2Exit();
  const int offset = kokonaisluvuksi(Edit1.text);
  const int count = kokonaisluvuksi(Edit2.text);
  sg.set_col_width(col::Katsottu, -1);
  begin_busy("Haetaan kohteita..", count);
  clear_fetch_failure(*this);
  const bool had_rows = onkolistassakohteita(sg);
  const FailureWatch watch(a.xmlhttp.get());
  const BusyWaitCaption busy_wait(a, progress.caption);

  const std::string address = a.deployment().api_base + "users/" + a.api_userid +
                              "/sales?sold=0&status=closed&limit=sivujenkoko&sort=closing-time"
                              "&nocache=" +
                              nocache(a.random()) + "&page=sivuindeksi";
  // One bar for the whole fetch: the pages, then the listings read one by one.
  const PageRange range = page_range(50, count, offset);
  const int page_count = std::max(range.last - range.first + 1, 1);
  ProgressBar1.max = page_count + count;
  auto page_read = [this](int done, int total) {
    ProgressBar1.position = done;
    ProgressBar1.text = "sivu " + std::to_string(done) + "/" + std::to_string(total);
  };
  const std::string pages =
      a.form1().haesivuja(address, "\"items\":", 50, count, offset, page_read);
  // A page that failed must not read as "no listings".
  const bool pages_failed = watch.failed();
  if (pages.empty() || a.stop_flag) {
    end_busy();
    if (!a.stop_flag && pages_failed) fetch_failure(a, "kohteita", this, had_rows);
    return;
  }
  int already = 0;
  bool link_lost = false;
  const std::vector<std::string> ids =
      closed_listing_ids(json_unescape_cp1252(pages), offset, count);
  ProgressBar1.max = page_count + std::max(static_cast<int>(ids.size()), 1);
  ProgressBar1.position = page_count;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::string& id = ids[i];
    if (a.stop_flag) break;
    // A link that keeps timing out would cost the full wait for every listing left.
    if (a.xmlhttp && a.xmlhttp->link_down()) {
      link_lost = true;
      break;
    }
    ProgressBar1.text = "kohde " + std::to_string(ProgressBar1.position - page_count + 1) + "/" +
                        std::to_string(ids.size());
    read_documents_ahead(ids, i);
    if (onko_listalla(id))
      ++already;
    else
      hae(id);
    ++ProgressBar1.position;
    if (a.stop_flag) break;
    a.pump().run();
  }
  // Reads ahead of a stop or a broken link are dropped unread.
  if (a.xmlhttp) a.xmlhttp->cancel_reads_ahead();
  cancel_downloads_ahead(a);
  // Once for the whole fetch: relistings the rows do not show yet come back.
  if (restore_from_journal() > 0) results_unsaved = true;
  select_rows_2_then_1();
  busy = false;
  jarjestysChange();
  end_busy();
  // The first pages came, a later one did not.
  if ((pages_failed || link_lost) && !a.stop_flag) fetch_failure(a, "kaikkia kohteita", this);
  if (already > 0)
    a.dialogs().show_message("Haku sis\xe4lsi " + std::to_string(already) + " kohdetta," +
                             "\r\n\r\n" + "jotka olivat listalla ennest\xe4\xe4n.");
}

void TForm5::hae(const std::string& id) {
  int r = 1;
  while (r < sg.row_count() && !sg.cell(col::Kohde, r).empty() && sg.cell(col::Kohde, r) != id) ++r;
  if (r == sg.row_count()) sg.set_row_count(sg.row_count() + 1);
  sg.set_cell(col::Kohde, r, id);
  if (!luekohde(id, r)) {
    sg.set_cell(col::Tila, r, "Lukuvirhe");
    return;
  }
  if (haekuvat.checked) fetch_missing_pictures(r, id);
}

void TForm5::read_documents_ahead(const std::vector<std::string>& ids, std::size_t from) {
  App& a = app();
  const bool use_cache = a.form7().usecache.checked;
  const std::size_t end = std::min(ids.size(), from + 2 * HttpTransport::kMaxReadsInFlight);
  for (std::size_t j = from; j < end; ++j) {
    const std::string& id = ids[j];
    if (!validitemid(id)) continue;
    bool listed = false;
    for (int r = 1; r < sg.row_count() && !listed; ++r)
      listed = sg.cell(col::Kohde, r) == id && sg.cell(col::Tila, r) != "Lukuvirhe";
    // Only what luekohde will ask for: documents the cache does not have.
    if (listed || (use_cache && file_exists(cache_folder(a) + "/" + id + ".json"))) continue;
    const std::string address = a.deployment().api_base + "items/" + id;
    const TextList names = {"Content-Type", "X-TuvoraApiToken"}, values = {"text/xml", a.api_token};
    if (!xmlhttpget_ahead(a, address, names, values, 10000)) break;
    // A document that is in names the pictures the row will fetch after it.
    if (haekuvat.checked) {
      const std::string document = xmlhttpget_peek(a, address, names, values, 10000);
      if (!document.empty()) pictures_ahead(id, json_unescape_cp1252(document));
    }
  }
}

bool TForm5::onko_listalla(const std::string& id) {
  for (int r = 1; r < sg.row_count(); ++r)
    if (sg.cell(col::Kohde, r) == id && sg.cell(col::Tila, r) != "Lukuvirhe") {
      if (haekuvat.checked) fetch_missing_pictures(r, id);
      return true;
    }
  return false;
}

std::string TForm5::lue_valimuistista(const std::string& name, const std::string& ext) {
  std::string text;
  const std::string file = cache_folder(app()) + "/" + name + ext;
  if (!file_exists(file) || !read_file(file, text)) return {};
  return text;
}

void TForm5::tallenna_valimuistiin(const std::string& name, const std::string& text,
                                   const std::string& ext) {
  const std::string folder = cache_folder(app());
  if (!folder_exists(folder)) return;
  write_file_atomic(folder + "/" + name + ext, text);
}

bool TForm5::luekohde(const std::string& given_id, int row) {
  App& a = app();
  const std::string id =
      given_id.find('/') != std::string::npos ? palautaitemid(given_id) : given_id;
  if (!validitemid(id)) return false;
  const bool use_cache = a.form7().usecache.checked;
  std::string text;
  // A document is this listing's only when its own "/items/N" names the number asked for.
  auto own = [&id](const std::string& document) { return palauta_api_itemid(document) == id; };
  std::string document;
  if (use_cache) {
    text = lue_valimuistista(id, ".json");
    document = json_unescape_cp1252(text);
    // A torn or foreign file is read again from the marketplace and replaced.
    if (!usable_cached_document(text) || !own(document)) text.clear();
  }
  if (text.empty()) {
    a.form1().check_api_token();
    text = xmlhttpget(a, a.deployment().api_base + "items/" + id,
                      {"Content-Type", "X-TuvoraApiToken"}, {"text/xml", a.api_token}, 10000);
    if (lower_cp1252(text).find("category") == std::string::npos) return false;
    document = json_unescape_cp1252(text);
    if (!own(document)) {
      a.virhelogi("Kohteen " + id + " tiedoissa oli toisen kohteen numero");
      return false;
    }
    if (use_cache) tallenna_valimuistiin(id, text, ".json");
  }
  return fill_row(row, id, document);
}

std::string TForm5::lue_laskuri(const std::string& id) {
  if (!validitemid(id)) return {};
  App& a = app();
  const std::string page = xmlhttpget(a, a.deployment().www_base + "kohteet/" + id,
                                      {"Content-Type"}, {"text/xml"}, 20000);
  return visitor_count_of_page(page);
}

// "Hae "katsottu" laskurit"
void TForm5::XiButton4Click() {
  if (busy) return;
  App& a = app();
  if (!onkolistassakohteita(sg)) {
    a.dialogs().show_message("Listassa ei ole yht\xe4\xe4n kohdetta!");
    return;
  }
  a.stop_flag = false;
  if (!a.form9().kirjaudu()) {
    a.form1().login_failure();
    return;
  }
  begin_busy("Haetaan \"katsottu\" laskureita..", sg.row_count() - 1);
  show_count_column();
  const FailureWatch watch(a.xmlhttp.get());
  for (int r = 1; r < sg.row_count(); ++r) {
    const std::string id = sg.cell(col::Kohde, r);
    if (!id.empty() && sg.cell(col::Katsottu, r).empty()) {
      const std::string count = lue_laskuri(id);
      // A marketplace that does not answer would not answer for the next rows either.
      if (watch.failed()) break;
      // Written back by number: the row is looked up again after the request.
      const int at = row_of(id);
      if (at > 0) sg.set_cell(col::Katsottu, at, count);
    }
    ++ProgressBar1.position;
    if (a.stop_flag) break;
    a.pump().run();
  }
  end_busy();
  if (watch.failed() && !a.stop_flag) fetch_failure(a, "kaikkia laskureita");
}
