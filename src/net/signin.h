#pragma once
// Signing in to the marketplace: the API token and the user document, the website's
// cookie session, and the failure message. The window handlers (TForm1, TForm9) hold
// the controls and call these.
#include <cstdint>
#include <string>
#include <string_view>

class NetSession;
struct CalendarFields;

// A token is reused for 30 minutes from the moment it was obtained.
inline constexpr std::uint32_t api_token_lifetime_ms = 1800000;
bool api_token_reusable(NetSession& app);

// The API token for the user name and password (Windows-1252). True when a usable token
// is held afterwards; logs why not.
bool check_api_token(NetSession& app, std::string_view user_name, std::string_view password);

// The words of the user document that the sign-in reads (lower-cased answer).
struct AccountWords {
  bool email = false;
  int usertype = -1;  // -1: no account kind named
  bool authenticated = false;
  bool tuvoraplus = false;
  bool powerseller = false;
};
AccountWords read_account_words(std::string_view answer);

// The date and time of the user document's "updated" (YYYY-MM-DDTHH:MM:SS, cut by
// position); false when they do not make a valid date and time.
bool read_updated_time(const std::string& updated, CalendarFields& fields);

// Operating system name and version for log lines, e.g. "Linux 6.1".
std::string platform_version_text();

// The message of a failed sign-in for the last status code.
std::string login_failure_text(const std::string& statuskoodi);

// Form value: UTF-8, percent-encoded.
std::string form_encode(std::string_view text_cp1252);
// "https%3A%2F%2F...": ":" and "/" written as escapes.
std::string encode_return_to(std::string_view address);

// Opens the website's signed-in state (cookies); true when a signed-in page shows.
bool website_sign_in(NetSession& app, std::string_view user_name, std::string_view password);
