/*
 * Registers the marketplace website's pages on the sandbox HTTP server: front page, sign-in and
 * sign-out, own page, and seller search. Every handler takes the server mutex before touching the
 * store. It then finds or creates the visitor's WebSession through a cookie. The sign-in form
 * carries a fresh token kept in that session. A POST is accepted only with that token, the "login"
 * handle and a matching password; after that the session holds the user's id until sign-out.
 */
#include "common.h"

// The marketplace website: sign-in, own page, seller search.

namespace tuvora_sandbox {

void Server::www_routes() {
  using httplib::Request;
  using httplib::Response;
  const std::string www = www_path;

  // The session of the request's cookie; a new one (with its cookie) when there is none.
  auto session = [this](const Request& req, Response& res) -> WebSession& {
    std::string id = cookie_value(req, session_cookie);
    // A missing or unknown cookie gets a new 26-hex-digit id and an empty session. A cookie left
    // over from before a reset therefore starts over signed out.
    if (id.empty() || !store_.sessions.count(id)) {
      id = store_.new_secret(26);
      store_.sessions[id] = WebSession{};
      res.set_header("Set-Cookie", std::string(session_cookie) + "=" + id + "; Path=/; HttpOnly");
    }
    return store_.sessions[id];
  };

  auto login_page = [this, www](WebSession& s, const std::string& notice) {
    // Each form shown replaces the token, so only the most recently shown form can sign in.
    s.login_token = store_.new_secret(40);
    const std::string head = "<script>\nvar loginForm = {'handle':'login', 'token':'" +
                             s.login_token + "', 'remember':false};\n</script>\n";
    return page("Kirjaudu", false, www,
                notice + "<form method=\"post\" action=\"" + www +
                    "kirjaudu\">\n"
                    "<input type=\"hidden\" name=\"handle\" value=\"login\">\n"
                    "<input type=\"hidden\" name=\"token\" value=\"" +
                    s.login_token +
                    "\">\n"
                    "<label>K\u00e4ytt\u00e4j\u00e4tunnus <input name=\"userid\"></label>\n"
                    "<label>Salasana <input type=\"password\" name=\"password\"></label>\n"
                    "<button type=\"submit\">Kirjaudu</button>\n</form>",
                head);
  };

  auto home = [this, www, session](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const WebSession& s = session(req, res);
    send_html(res, page("Etusivu", s.user_id != 0, www,
                        "<h1>Tervetuloa Tuvoraan</h1>\n<p>Osta ja myy helposti.</p>"));
  };
  // The front page answers with and without the trailing slash, and under the "fi/" path too.
  http_->Get("/tuvora/www/?", home);
  http_->Get("/tuvora/www/fi/?", home);

  http_->Get("/tuvora/www/kirjaudu",
             [this, www, session, login_page](const Request& req, Response& res) {
               std::lock_guard<std::mutex> lock(mutex_);
               WebSession& s = session(req, res);
               if (s.user_id != 0)
                 return send_html(res, page("Kirjaudu", true, www, "<p>Olet jo kirjautunut.</p>"));
               send_html(res, login_page(s, ""));
             });

  http_->Post(
      "/tuvora/www/kirjaudu", [this, www, session, login_page](const Request& req, Response& res) {
        std::lock_guard<std::mutex> lock(mutex_);
        WebSession& s = session(req, res);
        const User* u = store_.user_by_name(req.get_param_value("userid"));
        // The token comparison ignores letter case. An empty session token, as after a successful
        // sign-in, never matches.
        const bool token_ok =
            !s.login_token.empty() && lower(req.get_param_value("token")) == lower(s.login_token);
        // Every failed check gives the same error and a new form with a new token.
        if (req.get_param_value("handle") != "login" || !token_ok || !u ||
            u->password != req.get_param_value("password")) {
          return send_html(
              res, login_page(s, "<p class=\"error\">Kirjautuminen ep\u00e4onnistui.</p>\n"));
        }
        s.user_id = u->id;
        // Clearing the token makes the same form unusable for a second post.
        s.login_token.clear();
        std::string back = req.get_param_value("returnTo");
        // returnTo is followed only when it starts with this server's origin and a slash; anything
        // else goes to the front page.
        if (back.rfind(origin() + "/", 0) != 0) back = origin() + www;
        res.set_redirect(back);
      });

  http_->Get("/tuvora/www/kirjaudu-ulos", [this, www, session](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Sign-out keeps the session and its cookie and only clears the user.
    session(req, res).user_id = 0;
    res.set_redirect(origin() + www);
  });

  http_->Get("/tuvora/www/omasivu/?", [this, www, session](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const WebSession& s = session(req, res);
    auto u = store_.users.find(s.user_id);
    if (u == store_.users.end()) return res.set_redirect(origin() + www + "kirjaudu");
    send_html(res, page("Oma sivu", true, www,
                        "<h1>Oma sivu</h1>\n<p>" + html_escape(u->second.fullname) + " (" +
                            html_escape(u->second.username) + ")</p>"));
  });

  http_->Post("/tuvora/www/haku", [this, www, session](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const WebSession& s = session(req, res);
    const std::string name = req.get_param_value("seller");
    // An empty seller name finds nobody without a store lookup.
    const User* u = name.empty() ? nullptr : store_.user_by_name(name);
    std::string content = "<h1>Hakutulokset</h1>\n";
    if (!u) {
      content += "<p>Haulla ei l\u00f6ytynyt kohteita.</p>";
    } else {
      const std::string nro = std::to_string(u->id);
      content += "<p>Myyj\u00e4n <a href=\"" + www + "haku/sellernro/" + nro + "\">" +
                 html_escape(u->username) + "</a> kohteet:</p>\n<ul>\n";
      // Only the seller's listings whose status is "open" by the store's clock are listed, each
      // with its current price.
      for (const auto& [id, i] : store_.items)
        if (i.seller_id == u->id && store_.status(i) == "open")
          content += "<li><a href=\"" + www + "kohteet/" + std::to_string(id) + "\">" +
                     html_escape(i.title) + "</a> " + money(store_.current_price(i)) +
                     " &euro;</li>\n";
      content += "</ul>";
    }
    send_html(res, page("Haku", s.user_id != 0, www, content));
  });
}

}  // namespace tuvora_sandbox
