/*
 * Holds the marketplace's state in memory: users, items, pictures and API tokens, each with its
 * own id counter. Listing status, token age and formatted times are all worked out from one clock,
 * the real time plus clock_offset. API times are always written and read at a fixed +0200 offset.
 */
#include "store.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tuvora_sandbox {

// Every member, counters and tokens included, returns to its default value.
void Store::reset() { *this = Store(); }

Time Store::now() const {
  using namespace std::chrono;
  // Raising clock_offset moves every status and token age forward without waiting in real time.
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() + clock_offset;
}

Id Store::next_user_id() { return ++last_user_; }
Id Store::next_item_id() { return ++last_item_; }
Id Store::next_picture_id() { return ++last_picture_; }

User& Store::add_user(User user) {
  // An explicit id is kept, and the counter is raised to it. Example: adding id 50 while the last
  // id is 3 makes the next generated id 51.
  if (user.id == 0) user.id = next_user_id();
  if (user.id > last_user_) last_user_ = user.id;
  return users[user.id] = std::move(user);
}

Item& Store::add_item(Item item) {
  if (item.id == 0) item.id = next_item_id();
  if (item.id > last_item_) last_item_ = item.id;
  return items[item.id] = std::move(item);
}

const User* Store::user_by_name(const std::string& username) const {
  for (const auto& [id, u] : users)
    if (u.username == username) return &u;
  return nullptr;
}

const User* Store::user_by_token(const std::string& token) const {
  auto t = api_tokens.find(token);
  // A token older than token_lifetime_seconds gives nullptr, and so does a token whose user is
  // gone.
  if (t == api_tokens.end() || now() - t->second.created > token_lifetime_seconds) return nullptr;
  auto u = users.find(t->second.user_id);
  return u == users.end() ? nullptr : &u->second;
}

std::string Store::new_secret(int hex_digits) {
  static const char* hex = "0123456789abcdef";
  std::string s;
  // The state equals its start constant only before the first draw, so the clock seeds it once.
  // Each draw gives 16 hex digits, lowest nibble first, so 32 digits take two draws.
  while (static_cast<int>(s.size()) < hex_digits) {
    // splitmix64 seeded from the real clock once per store
    if (secret_state_ == 0x9e3779b97f4a7c15ull)
      secret_state_ ^=
          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::uint64_t z = (secret_state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    for (int k = 0; k < 16 && static_cast<int>(s.size()) < hex_digits; ++k, z >>= 4)
      s += hex[z & 15];
  }
  return s;
}

std::string Store::issue_token(Id user_id) {
  std::string token = new_secret(32);
  api_tokens[token] = ApiToken{user_id, now()};
  return token;
}

std::string Store::status(const Item& item) const {
  // Checks run in order: an unpublished item is a draft, then closing early or passing
  // closing_time wins over waiting.
  if (!item.published) return "draft";
  const Time t = now();
  if (item.closed_early || t >= item.closing_time) return "closed";
  if (t < item.list_time) return "waiting";
  return "open";
}

double Store::current_price(const Item& item) const {
  // For other sale methods this is the starting price, or the amount of the last bid in the vector
  // when there are bids.
  if (item.sale_method == "buy-now") return item.buy_now_price;
  return item.bids.empty() ? item.starting_price : item.bids.back().amount;
}

std::string api_time(Time t) {
  // Adds two hours and formats the result as UTC, which yields local time at a fixed +0200 all
  // year.
  const std::time_t local = static_cast<std::time_t>(t + 2 * 3600);
  std::tm tm{};
  gmtime_r(&local, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d+0200", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::optional<Time> parse_api_time(const std::string& text) {
  int y, mo, d, h = 0, mi = 0, s = 0;
  // A date alone is enough, and the time fields then stay 0. Any offset in the text is ignored and
  // +0200 is assumed.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) < 3)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // timegm reads the fields as UTC, so taking off two hours undoes the +0200.
  return static_cast<Time>(timegm(&tm)) - 2 * 3600;
}

}  // namespace tuvora_sandbox
