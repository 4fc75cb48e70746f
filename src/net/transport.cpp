#include "net/transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "util/platform.h"
#include "util/text.h"

namespace {
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t write_body(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The request body, read once. Without a way back to its start libcurl cannot send it a
// second time: a reused connection that dies after the body went out (the server may have
// done the work) ends the request with an error instead of a silent second request.
struct BodyCursor {
  const std::string* body = nullptr;
  size_t at = 0;
};

size_t read_body(char* buffer, size_t size, size_t count, void* user) {
  auto* cursor = static_cast<BodyCursor*>(user);
  const size_t n = std::min(size * count, cursor->body->size() - cursor->at);
  std::memcpy(buffer, cursor->body->data() + cursor->at, n);
  cursor->at += n;
  return n;
}

// The "timeout" of an answer's Keep-Alive header: how long its server keeps an idle
// connection open.
struct KeepAlive {
  long timeout_s = -1;
};

size_t read_header(char* data, size_t size, size_t count, void* user) {
  const std::string_view line(data, size * count);
  constexpr std::string_view name = "keep-alive:";
  if (line.size() > name.size()) {
    std::string head(line.substr(0, name.size()));
    for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const size_t at = line.find("timeout=");
    if (head == name && at != std::string_view::npos) {
      long seconds = 0;
      size_t k = at + 8;
      for (; k < line.size() && k < at + 14 && line[k] >= '0' && line[k] <= '9'; ++k)
        seconds = seconds * 10 + (line[k] - '0');
      if (k > at + 8) static_cast<KeepAlive*>(user)->timeout_s = seconds;
    }
  }
  return size * count;
}

CURL* E(void* p) { return static_cast<CURL*>(p); }
CURLM* M(void* p) { return static_cast<CURLM*>(p); }

// Options the handle keeps for every request. They are set once: the handle is never
// reset (a reset switches the cookie engine off, and switching it on again for every
// request leaves a list entry behind each time).
void common_options(CURL* c, const std::string& useragent) {
  curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read from disk
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Redirects are followed by send(); the handle itself speaks http and https only.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, useragent.c_str());
}
}  // namespace

int wininet_status(int code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return 12007;
    case CURLE_COULDNT_CONNECT:
      return 12029;
    default:
      return 0;
  }
}

HttpTransport::HttpTransport(std::string progid, std::string useragent)
    : progid_(std::move(progid)), useragent_(std::move(useragent)) {
  global_init();
  easy_ = curl_easy_init();
  multi_ = curl_multi_init();
  if (easy_) common_options(E(easy_), useragent_);
}

HttpTransport::~HttpTransport() {
  if (multi_) curl_multi_cleanup(M(multi_));
  if (easy_) curl_easy_cleanup(E(easy_));
}

void HttpTransport::clear_cookies() {
  if (easy_) curl_easy_setopt(E(easy_), CURLOPT_COOKIELIST, "ALL");
}

void HttpTransport::set_ca_file(const std::string& os_path) {
  // libcurl copies the text. Nothing is set for the system's: a null would drop the
  // built-in bundle rather than restore it.
  if (easy_ && !os_path.empty()) curl_easy_setopt(E(easy_), CURLOPT_CAINFO, os_path.c_str());
}

namespace {
constexpr int kMaxRedirects = 10;

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

struct Origin {
  bool ok = false;
  std::string scheme, host, port;
};

Origin origin_of(const std::string& url) {
  Origin o;
  CURLU* u = curl_url();
  if (!u) return o;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    auto get = [u](CURLUPart part, std::string& out, unsigned flags) {
      char* p = nullptr;
      if (curl_url_get(u, part, &p, flags) != CURLUE_OK || !p) return false;
      out = p;
      curl_free(p);
      return true;
    };
    o.ok = get(CURLUPART_SCHEME, o.scheme, 0) && get(CURLUPART_HOST, o.host, 0) &&
           get(CURLUPART_PORT, o.port, CURLU_DEFAULT_PORT);
    o.scheme = lower_ascii(o.scheme);
    o.host = lower_ascii(o.host);
  }
  curl_url_cleanup(u);
  return o;
}

bool web_scheme(const std::string& url) {
  const std::string scheme = lower_ascii(url.substr(0, url.find(':')));
  return url.find(':') != std::string::npos && (scheme == "http" || scheme == "https");
}

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

HttpAnswer failure(const std::string& error) {
  HttpAnswer a;
  a.end = HttpAnswer::End::Failed;
  a.error = error;
  return a;
}
}  // namespace

std::string encode_address(std::string_view address, bool cp1252) {
  static const char hex[] = "0123456789ABCDEF";
  const std::string bytes = cp1252 ? cp1252_to_utf8(address) : std::string(address);
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

bool redirect_allowed(const std::string& from, const std::string& to) {
  const Origin a = origin_of(from), b = origin_of(to);
  if (!b.ok || (b.scheme != "http" && b.scheme != "https")) return false;
  return !(a.scheme == "https" && b.scheme != "https");
}

bool same_origin(const std::string& a, const std::string& b) {
  const Origin x = origin_of(a), y = origin_of(b);
  return x.ok && y.ok && x.scheme == y.scheme && x.host == y.host && x.port == y.port;
}

std::string fetch_failure_text(const HttpFailure& f, const std::string& not_fetched) {
  std::string head;
  switch (f.kind) {
    case HttpFailure::Kind::TimedOut:
      head = "Tuvora ei vastannut ajoissa";
      break;
    case HttpFailure::Kind::Refused:
      head = "Tuvora palautti virheen (statuskoodi " + std::to_string(f.status) + ")";
      break;
    default:
      head = "Yhteytt\xe4 Tuvoraan ei saatu";
      break;
  }
  return head + " \x96 " + not_fetched + " ei haettu.";
}

HttpAnswer HttpTransport::send(const HttpRequest& rq, Pump& pump, const bool& stop_flag) {
  HttpAnswer a = exchange(rq, pump, stop_flag);
  note_outcome(a);
  return a;
}

void HttpTransport::note_outcome(const HttpAnswer& a) {
  HttpFailure f;
  if (a.end == HttpAnswer::End::TimedOut)
    f.kind = HttpFailure::Kind::TimedOut;
  else if (a.end == HttpAnswer::End::Failed)
    f.kind = HttpFailure::Kind::NoConnection;
  // "Not found" is an answer about the thing asked for, not a failure of the marketplace.
  else if (a.end == HttpAnswer::End::Complete && a.status >= 400 && a.status != 404 &&
           a.status != 410)
    f = {HttpFailure::Kind::Refused, a.status};
  if (f.kind == HttpFailure::Kind::None) return;
  ++failures_;
  last_failure_ = f;
}

HttpAnswer HttpTransport::exchange(const HttpRequest& rq, Pump& pump, const bool& stop_flag) {
  int wait_ms = std::max(rq.timeout_ms, 0);
  if (longest_wait_ms > 0) wait_ms = std::min(wait_ms, longest_wait_ms);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  if (!ok()) return failure("HTTP-yhteytt\xe4 ei voitu luoda");
  // The pump may run a handler that starts another request; the one handle is in use.
  if (busy_) return failure("Edellinen pyynt\xf6 on viel\xe4 kesken");
  // A line end in a value would start a header of its own.
  for (const std::string& v : rq.values)
    if (v.find_first_of("\r\n") != std::string::npos)
      return failure("Otsikon arvossa on rivinvaihto");
  std::string url = encode_address(rq.url, true);
  if (!web_scheme(url)) return failure("Osoite ei ole http- tai https-osoite");

  // Redirects are followed here, not by libcurl, so each hop can be judged: http and https
  // only, never from https to http, and the caller's headers (the API token among them)
  // stay with the host they were meant for.
  busy_ = true;
  std::string method = rq.method;
  bool own_host = true;
  HttpAnswer a;
  for (int hop = 0;; ++hop) {
    a = transfer(rq, url, method, own_host, pump, stop_flag, deadline);
    if (a.end != HttpAnswer::End::Complete || !is_redirect(a.status)) break;
    if (!rq.follow_redirects) break;  // the redirect answer is the answer
    char* location = nullptr;
    if (curl_easy_getinfo(E(easy_), CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
      break;  // a redirect without a place to go is the answer itself
    const std::string next = encode_address(location, false);
    if (hop + 1 > kMaxRedirects) {
      a = failure("Liian monta uudelleenohjausta");
      break;
    }
    if (!redirect_allowed(url, next)) {
      a = failure("Uudelleenohjausta ei seurattu: " + next);
      break;
    }
    if (!same_origin(url, next)) own_host = false;
    // 303 asks for the result with GET; 301 and 302 turn a POST into a GET as browsers do.
    if ((a.status == 303 && method != "HEAD") ||
        ((a.status == 301 || a.status == 302) && method == "POST"))
      method = "GET";
    // A body goes only to the origin it was written for: the sign-in forms carry passwords.
    if (!own_host && method != "GET" && !rq.body.empty()) {
      a = failure("Uudelleenohjausta ei seurattu: " + next);
      break;
    }
    url = next;
  }
  busy_ = false;
  return a;
}

HttpAnswer HttpTransport::transfer(const HttpRequest& rq, const std::string& url,
                                   const std::string& method, bool own_host, Pump& pump,
                                   const bool& stop_flag,
                                   std::chrono::steady_clock::time_point deadline) {
  using clock = std::chrono::steady_clock;
  HttpAnswer a;
  CURL* c = E(easy_);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &a.body);

  BodyCursor body{&rq.body, 0};
  curl_slist* headers = nullptr;
  for (size_t i = 0; i < rq.names.size(); ++i) {
    // Another host gets only what describes the body, never the caller's credentials.
    if (!own_host && lower_ascii(rq.names[i]) != "content-type") continue;
    const std::string value = i < rq.values.size() ? rq.values[i] : std::string();
    // "Name;" is libcurl's way to send a header with an empty value.
    std::string line = value.empty() ? rq.names[i] + ";" : rq.names[i] + ": " + value;
    headers = curl_slist_append(headers, line.c_str());
  }
  // Requests share kept-alive connections. One idle for as long as its server keeps one
  // open may be closing at that very moment, so it is not taken again; a request that
  // meets a connection closed under it fails (its body is never rewound and sent again) and
  // the caller's probe decides. A request with an empty body gets a connection of its own:
  // libcurl would send it again on a fresh one, body or not.
  const Origin target = origin_of(url);
  const std::string key = target.scheme + "://" + target.host + ":" + target.port;
  const auto known = keep_alive_.find(key);
  // Whole seconds of idleness, cut down: an announced timeout of T seconds allows reuse
  // of connections idle for less than T - 1 s. Without an announcement: less than 3 s.
  const long max_idle = known != keep_alive_.end() ? std::max(known->second - 2, 0L) : 2L;
  curl_easy_setopt(c, CURLOPT_MAXAGE_CONN, max_idle);
  const long own_connection = method != "GET" && rq.body.empty() ? 1L : 0L;
  curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, own_connection);
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, own_connection);
  KeepAlive seen;
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, read_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &seen);
  if (method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
  } else {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, read_body);
    curl_easy_setopt(c, CURLOPT_READDATA, &body);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method == "POST" ? nullptr : method.c_str());
    // No "100-continue" round trip: the body goes out with the request.
    headers = curl_slist_append(headers, "Expect:");
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

  bool complete = false;
  CURLcode result = CURLE_OK;
  curl_multi_add_handle(M(multi_), c);
  for (;;) {
    int running = 0;
    curl_multi_perform(M(multi_), &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(M(multi_), &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) {
        complete = true;
        result = msg->data.result;
      }
    }
    if (complete || stop_flag || clock::now() >= deadline) break;
    if (on_progress)
      on_progress(static_cast<std::int64_t>(body.at), static_cast<std::int64_t>(rq.body.size()));
    // The pump runs while the answer is on its way, not after it arrived: the poll that
    // follows wakes for the answer and it is read at once.
    pump.run();
    if (stop_flag || clock::now() >= deadline) break;
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    curl_multi_poll(M(multi_), nullptr, 0,
                    static_cast<int>(std::clamp<long long>(remaining, 0, 10)), nullptr);
  }
  // A deadline or a stop that came with the answer still counts: the caller asked to stop.
  if (stop_flag || clock::now() >= deadline) {
    a.end = stop_flag ? HttpAnswer::End::Stopped : HttpAnswer::End::TimedOut;
    a.body.clear();
  } else if (result != CURLE_OK) {
    a.end = HttpAnswer::End::Failed;
    a.curl_code = result;
    a.error = curl_easy_strerror(result);
    a.body.clear();
  } else {
    a.end = HttpAnswer::End::Complete;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
    char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
      a.content_type = type;
  }
  curl_multi_remove_handle(M(multi_), c);  // aborts a transfer still under way
  if (seen.timeout_s >= 0) keep_alive_[key] = seen.timeout_s;
  curl_slist_free_all(headers);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  return a;
}
