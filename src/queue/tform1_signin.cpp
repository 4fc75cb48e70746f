// TForm1: signing in to the marketplace API and out of the website.
#include "app/app.h"
#include "app/fetch_failure.h"
#include "app/tform7.h"
#include "listings/tform5.h"
#include "net/http.h"
#include "net/json.h"
#include "net/paged_fetch.h"
#include "net/signin.h"
#include "net/transport.h"
#include "queue/tform1.h"
#include "util/datetime.h"
#include "util/helpers.h"
#include "util/text.h"

bool TForm1::check_api_token() { return ::check_api_token(app(), userid.text, password.text); }

std::string TForm1::haesivuja(const std::string& address_template, const std::string& marker,
                              int page_size, int count, int offset,
                              const std::function<void(int, int)>& page_read) {
  return ::haesivuja(app(), userid.text, password.text, address_template, marker, page_size, count,
                     offset, page_read);
}

std::string TForm1::tunnuksestaid(const std::string& user_name_encoded) {
  return ::tunnuksestaid(app(), user_name_encoded);
}

// Succeeds only when the account answer carries an email word; the settings window's account flags
// are then filled from it, and tuvoraplus is forced on for an authenticated powerseller or for
// user type 2, after the plain flag was read.
bool TForm1::apilogin() {
  App& a = app();
  TForm7& settings = a.form7();
  a.stop_flag = false;
  a.statuskoodi.clear();
  if (!check_api_token()) return false;
  // The account is read by a.api_userid with a.api_token in the token header, waiting at most
  // 30000 ms.
  const std::string answer =
      xmlhttpget(a, a.deployment().api_base + "users/" + a.api_userid,
                 {"Content-Type", "X-TuvoraApiToken"}, {"text/xml", a.api_token}, 30000);
  const AccountWords words = read_account_words(answer);
  if (!words.email) return false;
  // A negative user type leaves the setting as it was.
  if (words.usertype >= 0) settings.usertype.item_index = words.usertype;
  settings.Tunnistautunut.checked = words.authenticated;
  settings.tuvoraplus.checked = words.tuvoraplus;
  if (words.powerseller && settings.Tunnistautunut.checked) settings.tuvoraplus.checked = true;
  if (settings.usertype.item_index == 2) settings.tuvoraplus.checked = true;

  // "updated": YYYY-MM-DDTHH:MM:SS+hhmm, cut by position.
  const std::string updated = jsonparse(answer, "\"updated\":\"", "\"");
  // YYYY-MM-DDTHH:MM:SS is 19 characters, so substr(19, 5) takes the five-character +hhmm offset;
  // a shorter value leaves the offset empty.
  a.api_time.marketplace_utc_offset = updated.size() > 19 ? updated.substr(19, 5) : std::string();
  // Only with tuvoraaika checked does the program clock take the marketplace time; a failed read
  // is just logged and the clock keeps running as before.
  if (settings.tuvoraaika.checked) {
    CalendarFields f;
    if (!read_updated_time(updated, f)) {
      a.virhelogi(std::string("API: ") + "Ajan hakeminen ei onnistunut..");
    } else {
      const DateTime market = encode_datetime(f);
      a.program_clock.SetDT(market);
      clock_note = " (Tuvoran aikaa)";
      // A gap of more than one day from the system clock is logged, not refused.
      const int days = days_between(market, a.clock().now());
      if (days > 1)
        a.virhelogi(
            "API: J\xe4rjestelm\xe4n p\xe4iv\xe4m\xe4\xe4r\xe4 poikkeaa Tuvorasta saadusta " +
            std::to_string(days) + " p\xe4iv\xe4\xe4!");
    }
  }
  // Read after the clock may have been set, so the month follows marketplace time when it was
  // taken.
  a.marketplace_month = month_of(a.program_clock.GetDT());
  return true;
}

void TForm1::kirjaudu() {
  App& a = app();
  TForm7& settings = a.form7();
  a.stop_flag = false;
  // The version check runs at most once per window, at the first sign-in attempt; an accepted
  // update sets restart_after_update and sign-in stops there.
  if (!signin_update_checked_) {
    signin_update_checked_ = true;
    if (settings.updates.checked) version_check_at_signin();
  }
  if (restart_after_update) return;
  if (userid.text.empty() || password.text.empty()) {
    a.dialogs().show_message("Anna k\xe4ytt\xe4j\xe4tunnus ja salasana!");
    return;
  }
  kirjautuminen.caption = "Kirjaudutaan..";
  kirjautuminen.visible = true;
  // Pumping shows the Kirjaudutaan.. label before the blocking request.
  a.pump().run();
  if (!apilogin()) {
    // A nullptr sender makes the sign-out skip its own failure message, so only the login failure
    // text, chosen from a.statuskoodi, is shown.
    kirjauduulos(nullptr);
    login_failure();
    return;
  }
  // Without tuvoraplus the vku option is unchecked and locked both in this window and in form5.
  if (!settings.tuvoraplus.checked) {
    vku.checked = false;
    vku.enabled = false;
    a.form5().vku.checked = false;
    a.form5().vku.enabled = false;
  }
  settings.usertype.enabled = false;
  userid.enabled = false;
  password.enabled = false;
  Log_in.visible = false;
  savepw.visible = false;
  Log_out.visible = true;
  kirjautuminen.visible = false;
  for (Button* b : {&ilmoitakohteet, &Avoimetkohteet, &Myydytkohteet, &palautteet, &uusiminen})
    b->enabled = true;
  update_caption();
}

void TForm1::login_failure() {
  App& a = app();
  show_failure_with_errorlog(a, login_failure_text(a.statuskoodi));
}

void TForm1::kirjauduulos(const Control* sender) {
  App& a = app();
  a.stop_flag = false;
  const std::string& www = a.deployment().www_base;
  xmlhttpget(a, www + "kirjaudu-ulos", {"Content-Type"}, {"text/xml"}, 20000);
  const std::string page = xmlhttpget(a, www + "omasivu", {"Content-Type"}, {"text/xml"}, 30000);
  // An empty own page, or one still offering kirjaudu-ulos, counts as still signed in; only a
  // click on Log_out stops there with a message, any other caller clears the session anyway.
  if ((page.empty() || lower_cp1252(page).find("kirjaudu-ulos") != std::string::npos) &&
      sender == &Log_out) {
    a.dialogs().show_message("Ulos kirjautuminen ep\xe4onnistui!");
    return;
  }
  a.api_userid.clear();
  a.api_token.clear();
  a.api_token_time = 0;
  // The website's session goes too, also when its own sign-out failed: the next account
  // must not act in this one's.
  if (a.xmlhttp) a.xmlhttp->clear_cookies();
  kirjautuminen.visible = false;
  Log_out.visible = false;
  Log_in.visible = true;
  userid.enabled = true;
  password.enabled = true;
  a.form7().usertype.enabled = true;
  for (Button* b : {&ilmoitakohteet, &Avoimetkohteet, &Myydytkohteet, &palautteet, &uusiminen})
    b->enabled = false;
  savepw.visible = true;
}
