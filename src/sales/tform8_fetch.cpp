// TForm8: fetching the sold or bought deals and their counterparts' contact details.
#include "app/app.h"
#include "app/fetch_failure.h"
#include "editor/tform2.h"
#include "net/http.h"
#include "net/json.h"
#include "net/paged_fetch.h"
#include "net/transport.h"
#include "queue/tform1.h"
#include "sales/tform8.h"
#include "util/helpers.h"
#include "util/text.h"

using namespace sales;

namespace {
// The value of a JSON string member found by jsonparse, with escaped quotes given back.
std::string member(const std::string& answer, const char* name) {
  std::string v = jsonparse(answer, std::string("\"") + name + "\":\"", "\"");
  for (char& c : v)
    if (c == json_escaped_quote) c = '"';
  return v;
}

// A number member: the text after `"name":` cut at the first "," and then at "}".
bool number_member(const std::string& text, const char* name, std::string& out) {
  const std::string key = std::string("\"") + name + "\":";
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return false;
  std::string v = text.substr(at + key.size());
  v = v.substr(0, v.find(','));
  v = v.substr(0, v.find('}'));
  out = v;
  return true;
}

// "yyyy-mm-ddThh:nn:ss..." as "dd.mm.yyyy hh:nn:ss".
std::string closing_text(const std::string& t) {
  if (t.size() < 19) return {};
  return t.substr(8, 2) + "." + t.substr(5, 2) + "." + t.substr(0, 4) + " " + t.substr(11, 8);
}

struct PurchaseEntry {
  std::string buyer_id, quantity = "1", price;
};

// The purchases of an item: one entry per purchase object (each begins with its links).
std::vector<PurchaseEntry> read_purchases(const std::string& answer) {
  std::vector<std::string> chunks;
  const std::string sep = "{\"links\":";
  std::size_t at = answer.find(sep);
  if (at == std::string::npos) {
    chunks.push_back(answer);
  } else {
    while (at != std::string::npos) {
      const std::size_t next = answer.find(sep, at + sep.size());
      chunks.push_back(answer.substr(at, next == std::string::npos ? next : next - at));
      at = next;
    }
  }
  std::vector<PurchaseEntry> out;
  for (const std::string& chunk : chunks) {
    PurchaseEntry e;
    e.buyer_id = jsonparse(chunk, "/users/", "\"");
    number_member(chunk, "quantity", e.quantity);
    if (!number_member(chunk, "price", e.price)) continue;
    out.push_back(e);
  }
  return out;
}
}  // namespace

void TForm8::suoritahakuClick() {
  Edit1Exit();
  Edit2Exit();
  fetch_sales();
}

void TForm8::fetch_sales() {
  App& a = app();
  if (busy) return;
  Memo4Exit();
  a.stop_flag = false;
  if (!a.form1().check_api_token()) {
    a.dialogs().show_message("Kirjautuminen ep\xe4onnistui!");
    return;
  }
  const int count = std::max(kokonaisluvuksi(Edit2.text), 1);
  const int start = std::max(kokonaisluvuksi(Edit1.text), 0);
  begin_busy();
  Memo4.read_only = true;
  const PageRange range = page_range(50, count, start);
  const int pages = std::max(range.last - range.first + 1, 1);
  show_progress("Haetaan kohteita..", pages + count);
  pages_read(0, pages);
  clear_fetch_failure(*this);
  const bool had_rows = !sg.cell(Kohde, 1).empty();
  // A page or a deal that failed must not read as "no deals".
  const FailureWatch watch(a.xmlhttp.get());
  const BusyWaitCaption busy_wait(a, progresstitle.caption);
  const std::string address =
      a.deployment().api_base + "users/" + a.api_userid +
      (sold_mode()
           ? "/sales?sold=1&status=closed&limit=sivujenkoko&sort=closing-time&nocache="
           : "/purchases?won=1&status=closed&limit=sivujenkoko&sort=closing-time&nocache=") +
      nocache(a.random()) + "&page=sivuindeksi";
  const std::string list =
      a.form1().haesivuja(address, "\"items\":", 50, count, start,
                          [this](int done, int total) { pages_read(done, total); });
  auto finish = [&] {
    hide_progress();
    end_busy();
    Memo4.read_only = false;
    if (close_pending_) {
      close_pending_ = false;
      Close();
    }
  };
  if (list.empty() || a.stop_flag) {
    finish();
    if (!a.stop_flag && watch.failed()) fetch_failure(a, "kohteita", this, had_rows);
    return;
  }

  std::string text = json_unescape_cp1252(list);
  {
    // Every items array opening becomes a separator, so each item begins with ",{"links":".
    const std::string lower = lower_cp1252(text);
    std::string joined;
    std::size_t at = 0, p;
    while ((p = lower.find("\"items\":[", at)) != std::string::npos) {
      joined.append(text, at, p - at);
      joined += "\"items\":,";
      at = p + 9;
    }
    joined.append(text, at, std::string::npos);
    text = std::move(joined);
  }
  const std::string sep = ",{\"links\":";
  int skip = start - (start / 50) * 50, remaining = count;
  std::vector<std::string> to_read;
  std::size_t at = text.find(sep);
  while (at != std::string::npos && remaining > 0) {
    const std::size_t from = at + sep.size();
    const std::size_t next = text.find(sep, from);
    const std::string item = text.substr(from, next == std::string::npos ? next : next - from);
    at = next;
    if (item.find("/items/") != std::string::npos && skip <= 0) {
      const std::string number = palauta_api_itemid(item);
      bool listed = false;
      for (int r = 1; r < sg.row_count() && !listed; ++r) listed = sg.cell(Kohde, r) == number;
      if (!listed && std::find(to_read.begin(), to_read.end(), number) == to_read.end())
        to_read.push_back(number);
    }
    if (a.stop_flag) break;
    a.pump().run();
    if (skip <= 0) --remaining;
    --skip;
  }

  sales_list_modified = true;
  const int deals = static_cast<int>(to_read.size());
  deals_started(pages, deals);
  // A buyer's document is read once per fetch, however many deals they have.
  counterparts_.clear();
  int failed = 0;
  bool link_lost = false;
  for (std::size_t i = 0; i < to_read.size(); ++i) {
    if (a.stop_flag) break;
    // A link that keeps timing out would cost the full wait for every deal left.
    if (a.xmlhttp && a.xmlhttp->link_down()) {
      link_lost = true;
      break;
    }
    deal_read(pages, static_cast<int>(i) + 1, deals);
    a.pump().run();
    if (a.stop_flag) break;
    // The next deals' documents go on their way; their answers are used in this order.
    const std::string& api = a.deployment().api_base;
    const std::size_t end = std::min(to_read.size(), i + 2 * HttpTransport::kMaxReadsInFlight);
    for (std::size_t j = i; j < end; ++j) {
      if (!validitemid(to_read[j])) continue;
      const std::string purchases = api + "items/" + to_read[j] + "/purchases";
      if (!xmlhttpget_ahead(a, purchases, {"Content-Type"}, {"text/xml"}, 30000) ||
          !xmlhttpget_ahead(a, api + "items/" + to_read[j], {"Content-Type"}, {"text/xml"}, 30000))
        break;
      // A deal whose buyers are known: their documents too.
      if (sold_mode())
        buyers_ahead(json_unescape_cp1252(
            xmlhttpget_peek(a, purchases, {"Content-Type"}, {"text/xml"}, 30000)));
    }
    if (!read_sale_details(to_read[i]) && !a.stop_flag) ++failed;
    show_fetched_rows();
  }
  // Reads ahead of a stop or a broken link are dropped unread.
  if (a.xmlhttp) a.xmlhttp->cancel_reads_ahead();
  counterparts_.clear();
  apply_sales_filter();
  set_date_range_from_list();
  apply_sales_filter();
  finish();
  huutajaChange();
  select_rows_2_and_1();
  // Deals that could not be read are counted and come back at the next fetch; a list that
  // could not be read at all is the failed fetch's own message.
  if (link_lost && !a.stop_flag) {
    fetch_failure(a, "kaikkia kohteita", this);
  } else if (failed > 0) {
    a.save_errorlog();
    a.dialogs().show_message(std::to_string(failed) +
                             " kohteen tietojen hakeminen ep\xe4onnistui.");
  } else if (watch.failed() && !a.stop_flag) {
    fetch_failure(a, "kaikkia kohteita", this);
  }
}

bool TForm8::read_sale_details(const std::string& number) {
  App& a = app();
  if (!validitemid(number)) return true;
  const std::string& api = a.deployment().api_base;
  const std::string purchases = json_unescape_cp1252(
      xmlhttpget(a, api + "items/" + number + "/purchases", {"Content-Type"}, {"text/xml"}, 30000));
  std::vector<PurchaseEntry> deals = read_purchases(purchases);
  if (deals.empty()) {
    a.virhelogi("Purchasen hakeminen ep\xe4onnistui, kohde:" + number);
    return false;
  }
  // The buyers' documents go on their way while the item's answer comes.
  if (sold_mode()) buyers_ahead(purchases);
  const std::string item = json_unescape_cp1252(
      xmlhttpget(a, api + "items/" + number, {"Content-Type"}, {"text/xml"}, 30000));
  std::string title = member(item, "title");
  const std::string closing = closing_text(member(item, "closingtime"));
  // A deal without its title or closing time would never show and never be read again.
  if (title.empty() || closing.empty()) {
    a.virhelogi("Kohteen tietojen hakeminen ep\xe4onnistui, kohde:" + number);
    return false;
  }
  std::string delivery;
  number_member(item, "deliveryPrice", delivery);

  if (!sold_mode()) {
    // Bought: the user's own purchases of the item; the counterpart is the seller.
    std::vector<PurchaseEntry> mine;
    for (const PurchaseEntry& d : deals)
      if (d.buyer_id == a.api_userid) mine.push_back(d);
    if (!mine.empty())
      deals = mine;
    else
      deals.resize(1);
    const std::string seller = jsonparse(item, "/users/", "\"");
    for (PurchaseEntry& d : deals) d.buyer_id = seller;
  }

  // Every counterpart first: an item is added whole or not at all, so that the next fetch
  // reads again an item whose deals are not all listed.
  std::vector<const std::string*> users;
  for (const PurchaseEntry& d : deals) {
    const std::string* user = counterpart_document(d.buyer_id);
    if (!user) {
      a.virhelogi("Ostajan tietojen hakeminen ep\xe4onnistui, kohde:" + number);
      return false;
    }
    users.push_back(user);
  }

  for (std::size_t i = 0; i < deals.size(); ++i) {
    const PurchaseEntry& d = deals[i];
    const std::string& user = *users[i];
    // One row per deal: an item bought by two buyers gives two rows.
    bool listed = false;
    for (int r = 1; r < sg.row_count() && !listed; ++r) {
      const std::string& t = sg.cell(Tunnus, r);
      listed =
          sg.cell(Kohde, r) == number &&
          t.substr(t.find('/') == std::string::npos ? t.size() : t.find('/') + 1) == d.buyer_id;
    }
    if (listed) continue;

    int row = 1;
    while (row < sg.row_count() && !sg.cell(Kohde, row).empty()) ++row;
    if (row >= sg.row_count()) sg.set_row_count(row + 1);
    std::string shown = title;
    if (d.quantity != "1") shown += " (" + d.quantity + " KPL)";
    sg.set_cell(Kohde, row, number);
    sg.set_cell(Nimi, row, shown);
    sg.set_cell(Sulkeutunut, row, closing);
    sg.set_cell(Hinta, row, price_from_number(d.price));
    sg.set_cell(Maksettu, row, "");
    sg.set_cell(Lahetetty, row, "");
    sg.set_cell(Ostaja, row,
                member(user, "fullname") + "\r\n" + member(user, "email") + "\r\n" +
                    member(user, "street") + "\r\n" + member(user, "zip") + " " +
                    member(user, "town") + "\r\n" + member(user, "mobile") + "\r\n");
    sg.set_cell(Tunnus, row, member(user, "username") + "/" + d.buyer_id);
    sg.set_cell(Muut, row, "Toimituskulut:" + price_from_number(delivery));
  }
  return true;
}

void TForm8::buyers_ahead(const std::string& purchases) {
  App& a = app();
  for (const PurchaseEntry& d : read_purchases(purchases))
    if (!d.buyer_id.empty() && d.buyer_id.find_first_not_of("0123456789") == std::string::npos &&
        !counterparts_.count(d.buyer_id))
      xmlhttpget_ahead(a, a.deployment().api_base + "users/" + d.buyer_id,
                       {"Content-Type", "X-TuvoraApiToken"}, {"text/xml", a.api_token}, 30000);
}

const std::string* TForm8::counterpart_document(const std::string& id) {
  // A user number only: the id goes into the address.
  if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) return nullptr;
  if (auto known = counterparts_.find(id); known != counterparts_.end()) return &known->second;
  App& a = app();
  if (!a.form1().check_api_token()) return nullptr;
  std::string user = json_unescape_cp1252(xmlhttpget(a, a.deployment().api_base + "users/" + id,
                                                     {"Content-Type", "X-TuvoraApiToken"},
                                                     {"text/xml", a.api_token}, 30000));
  if (member(user, "username").empty()) return nullptr;
  return &counterparts_.emplace(id, std::move(user)).first->second;
}
