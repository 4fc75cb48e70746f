/*
 * Registers three HTTP handlers, each holding mutex_ while it reads or changes store_. The list
 * page finds the signed-in user's open feedback requests, where the user is seller or buyer. It
 * sorts them by item closing time, newest first, and shows 25 per page. The store's
 * feedback_layout picks the row form: checkboxes named ids, or in layout B one submit button per
 * row. The save handler checks its parameters and the request's owner, then marks the request
 * given. A sandbox endpoint switches the layout.
 */
#include "common.h"

// The website's feedback pages: the list of deals waiting for feedback, in either of its
// layouts, and the save of a feedback.

namespace tuvora_sandbox {
namespace {
constexpr int requests_per_page = 25;

// Keeps only a-z and 0-9 from the lowered title, turns each run of other bytes into one dash with
// none leading, and strips trailing dashes. For a lowered title "kahvi & muuta!" the result is
// "kahvi-muuta". A title with no such characters gives "kohde".
std::string slug(const std::string& title) {
  std::string out;
  for (char c : lower(title)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      out += c;
    else if (!out.empty() && out.back() != '-')
      out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "kohde" : out;
}
}  // namespace

void Server::sales_routes() {
  using httplib::Request;
  using httplib::Response;
  const std::string www = www_path;

  // Returns null for a missing cookie, an unknown session, or a session whose user is no longer
  // stored. The pointer stays usable only while the caller holds mutex_.
  auto signed_in = [this](const Request& req) -> const User* {
    const std::string id = cookie_value(req, session_cookie);
    auto s = store_.sessions.find(id);
    if (id.empty() || s == store_.sessions.end()) return nullptr;
    auto u = store_.users.find(s->second.user_id);
    return u == store_.users.end() ? nullptr : &u->second;
  };

  http_->Get(R"(/tuvora/www/omasivu/purchase-feedback/requestlist/sort/closing/page/(\d+))",
             [this, www, signed_in](const Request& req, Response& res) {
               std::lock_guard<std::mutex> lock(mutex_);
               const User* me = signed_in(req);
               if (!me) return res.set_redirect(origin() + www + "kirjaudu");
               // atoi gives 0 for a page of "0", and max lifts it to page 1.
               const int page_no = std::max(1, std::atoi(req.matches[1].str().c_str()));
               struct Row {
                 const FeedbackRequest* f;
                 const Item* item;
                 const User* to;
                 bool to_buyer;
               };
               std::vector<Row> rows;
               for (const auto& [id, f] : store_.feedback_requests) {
                 if (f.given) continue;
                 auto i = store_.items.find(f.item_id);
                 if (i == store_.items.end()) continue;
                 // When the viewer is the seller, the other party is the buyer and the row is
                 // labelled Ostaja; otherwise the viewer must be the buyer. Requests naming
                 // neither, or whose item or other party is gone, are skipped.
                 const bool to_buyer = f.seller_id == me->id;
                 if (!to_buyer && f.buyer_id != me->id) continue;
                 auto to = store_.users.find(to_buyer ? f.buyer_id : f.seller_id);
                 if (to == store_.users.end()) continue;
                 rows.push_back({&f, &i->second, &to->second, to_buyer});
               }
               // stable_sort keeps the map's order for equal closing times, so a page's contents
               // do not shift between loads.
               std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
                 return a.item->closing_time > b.item->closing_time;
               });
               std::string content =
                   "<h1>Antamattomat palautteet</h1>\n<form method=\"post\" action=\"" + www +
                   "omasivu/purchase-feedback/requestsave\">\n<table class=\"requests\">\n";
               // Page 3 covers rows 50 to 74. A page past the end shows an empty table.
               const std::size_t first = static_cast<std::size_t>(page_no - 1) * requests_per_page;
               for (std::size_t k = first; k < rows.size() && k < first + requests_per_page; ++k) {
                 const Row& r = rows[k];
                 const std::string id = std::to_string(r.f->id);
                 const std::string link = "<a href=\"" + www + "kohteet/" + slug(r.item->title) +
                                          "/" + std::to_string(r.item->id) + "\">" +
                                          html_escape(r.item->title) + "</a>";
                 const std::string party = "<small>" +
                                           std::string(r.to_buyer ? "Ostaja" : "Myyj\u00e4") +
                                           "</small> <strong>" + html_escape(r.to->username) +
                                           "</strong> (" + html_escape(r.to->fullname) + ")";
                 if (store_.feedback_layout == 'B')
                   content += "<tr class=\"request\">\n<td>" + link +
                              "</td>\n<td><button type=\"submit\" name=\"request-select-button\" "
                              "value=\"" +
                              id + "\">Valitse</button></td>\n<td>" + party + "</td>\n</tr>\n";
                 else
                   content +=
                       "<tr class=\"request\">\n<td><input type=\"checkbox\" name=\"ids\" "
                       "value=\"" +
                       id + "\"></td>\n<td>" + link + "</td>\n<td>" + party + "</td>\n</tr>\n";
               }
               content += "</table>\n</form>";
               // Also true when the user has no open requests at all; the empty form and table are
               // still sent before the notice.
               if (rows.size() <= first) content += "\n<p>Ei antamattomia palautteita.</p>";
               send_html(res, page("Palautteet", true, www, content));
             });

  http_->Post("/tuvora/www/omasivu/purchase-feedback/requestsave",
              [this, www, signed_in](const Request& req, Response& res) {
                std::lock_guard<std::mutex> lock(mutex_);
                const User* me = signed_in(req);
                if (!me) return res.set_redirect(origin() + www + "kirjaudu");
                const std::string ids = req.get_param_value("ids");
                const std::string rating = req.get_param_value("rating");
                const std::string text = req.get_param_value("text");
                // ids must be 1 to 17 digits, which keeps stoll within range; for example
                // "7000003" passes. Rating must be one of three words, text at least 3 bytes, and
                // submit exactly "Tallenna".
                bool ok = !ids.empty() && ids.size() < 18 &&
                          ids.find_first_not_of("0123456789") == std::string::npos &&
                          (rating == "positive" || rating == "neutral" || rating == "negative") &&
                          text.size() >= 3 && req.get_param_value("submit") == "Tallenna";
                FeedbackRequest* f = nullptr;
                if (ok) {
                  auto it = store_.feedback_requests.find(std::stoll(ids));
                  // Fails for an unknown id, a request already given, or one where the user is
                  // neither seller nor buyer. Every failure gets the same error page.
                  ok = it != store_.feedback_requests.end() && !it->second.given &&
                       (it->second.seller_id == me->id || it->second.buyer_id == me->id);
                  if (ok) f = &it->second;
                }
                if (!ok)
                  return send_html(res, page("Palautteet", true, www,
                                             "<p class=\"error\">Palautteen antaminen "
                                             "ep\u00e4onnistui.</p>"));
                // Marking it given removes the request from the list page.
                f->given = true;
                f->grade = rating;
                f->text = text;
                send_html(res, page("Palautteet", true, www,
                                    "<p class=\"notice\">Palautteen antaminen onnistui.</p>"));
              });

  http_->Post("/_sandbox/feedback-layout", [this](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string layout = req.get_param_value("layout");
    // Accepts exactly "A" or "B"; anything else gets a 400 that echoes the value. Only the first
    // character is stored.
    if (layout != "A" && layout != "B") return send_errors(res, 400, "bad_layout", layout);
    store_.feedback_layout = layout[0];
    send_json(res, Json{{"ok", true}, {"layout", layout}});
  });
}

}  // namespace tuvora_sandbox
