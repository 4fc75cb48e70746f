/*
 * Signs in to the marketplace in two ways. The API sign-in posts the user name and password to the
 * authentication address and keeps the token, user id and tick time on the session;
 * check_api_token reuses them until their lifetime ends. The website sign-in reads the sign-in
 * page for its form token, posts the form and then looks for the sign-out link on the front page.
 * The other routines read the user document, build form values and log text, and word the failure
 * message for a status code.
 */
#include "net/signin.h"

#include <sys/utsname.h>

#include "net/session.h"
#include "net/http.h"
#include "net/json.h"
#include "net/transport.h"
#include "util/datetime.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A field past the end of the text reads as 0: a date alone is that day's midnight.
int number_at(const std::string& text, size_t from, size_t length) {
  // A field that does not fit reads as 0. For a 10-character date the hour field (from 11, length
  // 2) needs 13 characters, so hour, minute and second all become 0.
  if (text.size() < from + length) return 0;
  return kokonaisluvuksi(std::string_view(text).substr(from, length));
}
}  // namespace

bool read_updated_time(const std::string& updated, CalendarFields& f) {
  f.year = number_at(updated, 0, 4);
  f.month = number_at(updated, 5, 2);
  f.day = number_at(updated, 8, 2);
  f.hour = number_at(updated, 11, 2);
  f.minute = number_at(updated, 14, 2);
  f.second = number_at(updated, 17, 2);
  f.millisecond = 0;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Month is range-checked before it indexes days, so days[f.month - 1] stays inside the array.
  if (f.year < 1 || f.month < 1 || f.month > 12 || f.day < 1) return false;
  // Gregorian rule: 1900 (divisible by 100 but not 400) is not leap, so its February allows 28
  // days; 2000 allows 29.
  const bool leap = (f.year % 4 == 0 && f.year % 100 != 0) || f.year % 400 == 0;
  if (f.day > days[f.month - 1] + (f.month == 2 && leap ? 1 : 0)) return false;
  return f.hour >= 0 && f.hour <= 23 && f.minute >= 0 && f.minute <= 59 && f.second >= 0 &&
         f.second <= 59;
}

bool api_token_reusable(NetSession& app) {
  // The cast makes the elapsed time modular in 32 bits, so a tick count that wrapped past zero
  // still gives the right difference. A time of 0 means no token at all.
  return !app.api_token.empty() && !app.api_userid.empty() && app.api_token_time != 0 &&
         static_cast<std::uint32_t>(app.clock().tick_count() - app.api_token_time) <
             api_token_lifetime_ms;
}

std::string platform_version_text() {
  utsname u{};
  if (uname(&u) != 0) return "Linux";
  std::string release = u.release;
  // major.minor of "6.1.0-18-amd64"
  size_t dot = release.find('.');
  if (dot != std::string::npos) {
    // From "6.1.0-18-amd64" the first non-digit after the dot is the second '.', giving "6.1";
    // with no such character, npos keeps the whole release.
    size_t end = release.find_first_not_of("0123456789", dot + 1);
    release = release.substr(0, end);
  }
  return std::string(u.sysname) + " " + release;
}

std::string form_encode(std::string_view text) { return HTTPEncode(cp1252_to_utf8(text)); }

std::string encode_return_to(std::string_view address) {
  std::string out;
  for (char c : address) {
    // Only ':' and '/' are escaped; every other character passes unchanged.
    if (c == ':')
      out += "%3A";
    else if (c == '/')
      out += "%2F";
    else
      out += c;
  }
  return out;
}

namespace {
bool renew_api_token(NetSession& app, std::string_view user_name, std::string_view password) {
  // Everything is cleared first, so any failure below leaves nothing that api_token_reusable would
  // accept.
  app.stop_flag = false;
  app.statuskoodi.clear();
  app.api_token.clear();
  app.api_userid.clear();
  app.api_token_time = 0;
  const std::string body =
      "username=" + form_encode(user_name) + "&password=" + form_encode(password);
  const std::string answer = json_unescape_cp1252(
      http_send(app, "POST", app.deployment().api_base + "authentication/", {"Content-Type"},
                {"application/x-www-form-urlencoded"}, 40000, body, false));
  // A stop during the post ends the renewal without a log line.
  if (app.stop_flag) return false;
  const std::string progid = app.xmlhttp ? app.xmlhttp->progid() : xmlhttp_progid(false);
  if (answer.empty()) {
    app.virhelogi("API kirjautuminen ep\xe4onnistui, koska sivua ei voitu avata. " +
                  platform_version_text() + ", " + progid);
    return false;
  }
  const std::string id_key = "\"id\":\"";
  const size_t at = answer.find(id_key);
  if (at == std::string::npos) {
    app.virhelogi("API kirjautuminen ep\xe4onnistui: " + lue_api_virhe(answer) + " " +
                  platform_version_text() + ", " + progid);
    return false;
  }
  // The token is the 32 characters after "id":"; if fewer remain, substr takes what is there.
  app.api_token = answer.substr(at + id_key.size(), 32);
  const size_t users = answer.find("/users/");
  if (users != std::string::npos) {
    // 7 is the length of "/users/". The id runs to the next quote, or to the end of the answer if
    // there is none.
    const size_t from = users + 7;
    const size_t quote = answer.find('"', from);
    app.api_userid =
        answer.substr(from, quote == std::string::npos ? std::string::npos : quote - from);
  }
  app.api_token_time = app.clock().tick_count();
  return true;
}
}  // namespace

bool check_api_token(NetSession& app, std::string_view user_name, std::string_view password) {
  if (api_token_reusable(app)) return true;
  // The renewal's own request must go out, but a "Pysäytä" pressed before it stays
  // pressed: the run that asked ends as the user wanted.
  const bool stopped = app.stop_flag;
  const bool renewed = renew_api_token(app, user_name, password);
  if (stopped) app.stop_flag = true;
  return renewed;
}

AccountWords read_account_words(std::string_view answer) {
  const std::string lower = lower_cp1252(answer);
  AccountWords w;
  w.email = contains(lower, "\"email\"");
  // Later checks win: an answer naming both "private" and "shop" gives usertype 2; naming none
  // leaves -1.
  if (contains(lower, "\"private\"")) w.usertype = 0;
  if (contains(lower, "\"company\"")) w.usertype = 1;
  if (contains(lower, "\"shop\"")) w.usertype = 2;
  w.authenticated = contains(lower, "\"authenticated\"");
  w.tuvoraplus = contains(lower, "\"tuvoraplus\"");
  // No closing quote, so any key that begins with "powerseller" counts.
  w.powerseller = contains(lower, "\"powerseller");
  return w;
}

std::string login_failure_text(const std::string& statuskoodi) {
  const char* sep = "\r\n\r\n";
  const std::string head = "Kirjautuminen ep\xe4onnistui!";
  const std::string retry = "- Yrit\xe4 my\xf6hemmin uudelleen.";
  const std::string net = "- Tarkista internet yhteyden toimivuus.";
  const std::string guard =
      "- Jatkuessa tarkista, ettei tietoturva est\xe4 p\xe4\xe4sy\xe4 nettiin.";
  // 12007 and 12029 are what wininet_status gives for an unresolved host and a refused connection.
  if (statuskoodi == "12007")
    return head + sep + "Virhekoodi " + statuskoodi + sep + net + sep + retry + sep + guard;
  if (statuskoodi == "12029")
    return head + sep + "Virhekoodi " + statuskoodi + sep +
           "- Varmista Internet Explorer asetuksissa TLS 1.0 k\xe4yt\xf6ss\xe4." + sep + net + sep +
           retry + sep + guard;
  // Any other code, the empty one included, points to the user name and password.
  return head + sep + "- Tarkista tunnus ja salasana." + sep +
         "- Varmista kirjautumisen toimivuus selaimella." + sep + retry;
}

bool website_sign_in(NetSession& app, std::string_view user_name, std::string_view password) {
  app.stop_flag = false;
  const std::string& www = app.deployment().www_base;
  std::string page =
      lower_cp1252(xmlhttpget(app, www + "kirjaudu?nocache=" + nocache(app.random()),
                              {"Content-Type", "Pragma"}, {"text/xml", "no-cache"}, 40000));
  // A page that already shows the sign-out link means a live cookie session: no form is posted.
  if (contains(page, "kirjaudu-ulos")) return true;
  if (app.stop_flag) return false;
  // Single quotes become double ones so the key below matches either quoting style.
  for (char& c : page)
    if (c == '\'') c = '"';
  std::string token;
  const std::string key = "\"token\":\"";
  const size_t at = page.find(key);
  if (at != std::string::npos) {
    const size_t from = at + key.size();
    // The token ends at the first '}', '"' or ','.
    const size_t end = page.find_first_of("}\",", from);
    token = page.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }
  // Without a token nothing is posted, but the front-page check below still decides the result.
  if (token.empty()) {
    app.virhelogi("Virheellinen token!");
  } else {
    http_send(app, "POST", www + "kirjaudu", {"Referer", "Content-Type"},
              {www + "kirjaudu", "application/x-www-form-urlencoded"}, 40000,
              "handle=login&token=" + token + "&userid=" + form_encode(user_name) + "&password=" +
                  form_encode(password) + "&returnTo=" + encode_return_to(www + "fi/"),
              false);
    if (app.stop_flag) return false;
  }
  return contains(lower_cp1252(xmlhttpget(app, www, {"Content-Type"}, {"text/xml"}, 30000)),
                  "kirjaudu-ulos");
}
