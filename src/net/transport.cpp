#include "net/transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "net/driver.h"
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
CURLSH* S(void* p) { return static_cast<CURLSH*>(p); }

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
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  // HTTP/1.1 only: the rules for reused connections and bodies sent once are made for it,
  // and the sandbox every test runs against speaks nothing else.
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(c, CURLOPT_USERAGENT, useragent.c_str());
  // A bad link: a connection attempt gets about 10 s (with two addresses libcurl gives each
  // its share, so a host whose first address drops packets falls over to the second), and
  // a transfer that moves less than a byte a second for 25 s has stalled.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 25L);
}

void trust_only(CURL* c, const std::string& ca_file) {
  if (ca_file.empty()) return;
  curl_easy_setopt(c, CURLOPT_CAINFO, ca_file.c_str());
  // The build's default folder of authorities would still be trusted beside the file.
  curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
}

bool certificate_failure(int code) {
  return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CACERT_BADFILE ||
         code == CURLE_SSL_CERTPROBLEM || code == CURLE_SSL_ISSUER_ERROR;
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

// The state of one transfer; callbacks point into it, so it stays in place.
struct HttpTransport::Transfer {
  CURL* easy = nullptr;
  std::string url, method;
  std::string origin;  // scheme://host:port, for what its server announced
  curl_slist* headers = nullptr;
  curl_slist* resolve = nullptr;
  BodyCursor body;
  KeepAlive seen;
  std::string received;
  char error[CURL_ERROR_SIZE] = {};
  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    curl_slist_free_all(headers);
    curl_slist_free_all(resolve);
  }
};

// A GET sent ahead of its send(): its own handle on the driver.
struct HttpTransport::Ahead {
  HttpRequest request;
  std::string key;
  Transfer t;
  bool started = false;
  std::uint64_t asked_at = 0;  // takes before it was asked for
  std::chrono::steady_clock::time_point deadline{};
  ~Ahead() {
    if (t.easy) curl_easy_cleanup(t.easy);
  }
};

HttpTransport::HttpTransport(std::string progid, std::string useragent)
    : progid_(std::move(progid)), useragent_(std::move(useragent)) {
  global_init();
  driver_ = std::make_unique<NetDriver>();
  driver_->on_round = [this] { start_waiting_reads(); };
  share_ = curl_share_init();
  // One thread uses the share: no lock functions.
  if (share_) {
    curl_share_setopt(S(share_), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(S(share_), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  easy_ = curl_easy_init();
  if (easy_) {
    common_options(E(easy_), useragent_);
    if (share_) curl_easy_setopt(E(easy_), CURLOPT_SHARE, S(share_));
  }
  if (!driver_->ok()) {
    if (easy_) curl_easy_cleanup(E(easy_));
    easy_ = nullptr;
  }
  set_reads_in_flight(kDefaultReadsInFlight);
}

HttpTransport::~HttpTransport() {
  cancel_reads_ahead();
  driver_.reset();
  if (easy_) curl_easy_cleanup(E(easy_));
  if (share_) curl_share_cleanup(S(share_));
}

void HttpTransport::clear_cookies() {
  if (easy_) curl_easy_setopt(E(easy_), CURLOPT_COOKIELIST, "ALL");
}

void HttpTransport::set_ca_file(const std::string& os_path) {
  // libcurl copies the text. Nothing is set for the system's: a null would drop the
  // built-in bundle rather than restore it.
  ca_file_ = os_path;
  if (easy_) trust_only(E(easy_), ca_file_);
}

void HttpTransport::set_reads_in_flight(int n) {
  reads_in_flight_ = std::clamp(n, 1, kMaxReadsInFlight);
  window_ = reads_in_flight_;
  clean_answers_ = 0;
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
    case HttpFailure::Kind::Certificate:
      head = "Tuvoran varmennetta ei voitu tarkistaa";
      break;
    default:
      head = "Yhteytt\xe4 Tuvoraan ei saatu";
      break;
  }
  return head + " \x96 " + not_fetched + " ei haettu.";
}

namespace {
// Two asks for the same GET are the same request: address, headers and time-out.
std::string request_key(const HttpRequest& rq) {
  std::string k = rq.url + '\n' + std::to_string(rq.timeout_ms) + (rq.follow_redirects ? "r" : "n");
  for (size_t i = 0; i < rq.names.size(); ++i)
    k += '\n' + rq.names[i] + ':' + (i < rq.values.size() ? rq.values[i] : std::string());
  return k;
}

bool busy_status(long status) { return status == 429 || status == 503; }
constexpr int kBusyRetries = 2;
constexpr long kLongestBusyWait = 60;
constexpr int kCleanAnswersToGrow = 50;
}  // namespace

HttpAnswer HttpTransport::send(const HttpRequest& rq, Pump& pump, const bool& stop_flag) {
  using clock = std::chrono::steady_clock;
  HttpAnswer a = take_or_exchange(rq, pump, stop_flag);
  // A busy marketplace (429, 503): a read waits as asked and goes again, at most twice, and
  // fewer reads go at a time until answers come clean again. A request with a body is never
  // sent again here: the marketplace may have done its work.
  for (int retry = 0; rq.method == "GET" && a.end == HttpAnswer::End::Complete &&
                      busy_status(a.status) && retry < kBusyRetries;
       ++retry) {
    const long wait_s = a.retry_after_s >= 0 ? std::max(a.retry_after_s, 1L) : 1L << retry;
    if (wait_s > kLongestBusyWait) break;
    window_ = std::max(window_ / 2, 1);
    clean_answers_ = 0;
    const Origin o = origin_of(encode_address(rq.url, true));
    hold_origin_ = o.scheme + "://" + o.host + ":" + o.port;
    hold_until_ = std::max(hold_until_, clock::now() + std::chrono::seconds(wait_s));
    a = take_or_exchange(rq, pump, stop_flag);
  }
  if (a.end == HttpAnswer::End::Complete && !busy_status(a.status) &&
      ++clean_answers_ >= kCleanAnswersToGrow) {
    clean_answers_ = 0;
    window_ = std::min(window_ + 1, reads_in_flight_);
  }
  note_outcome(a);
  return a;
}

void HttpTransport::note_outcome(const HttpAnswer& a) {
  if (a.end == HttpAnswer::End::Complete) failures_in_a_row_ = 0;
  HttpFailure f;
  if (a.end == HttpAnswer::End::TimedOut) {
    f.kind = HttpFailure::Kind::TimedOut;
    ++failures_in_a_row_;
  } else if (a.end == HttpAnswer::End::Failed) {
    f.kind = certificate_failure(a.curl_code) ? HttpFailure::Kind::Certificate
                                              : HttpFailure::Kind::NoConnection;
    if (a.curl_code != 0) ++failures_in_a_row_;
  }
  // "Not found" is an answer about the thing asked for, not a failure of the marketplace.
  else if (a.end == HttpAnswer::End::Complete && a.status >= 400 && a.status != 404 &&
           a.status != 410)
    f = {HttpFailure::Kind::Refused, a.status};
  if (f.kind == HttpFailure::Kind::None) return;
  ++failures_;
  last_failure_ = f;
}

HttpAnswer HttpTransport::take_or_exchange(const HttpRequest& rq, Pump& pump,
                                           const bool& stop_flag) {
  if (rq.method == "GET" && !ahead_.empty() && !busy_) {
    const std::string key = request_key(rq);
    for (std::size_t i = 0; i < ahead_.size(); ++i) {
      if (ahead_[i]->key != key) continue;
      ++taken_;
      Ahead& r = *ahead_[i];
      if (!r.started) {
        drop_ahead(i);
        break;  // still waiting for a place: sent now instead
      }
      busy_ = true;
      const NetDriver::End end = driver_->wait(r.t.easy, pump, stop_flag, r.deadline);
      int result = CURLE_OK;
      driver_->finished(r.t.easy, &result);
      HttpAnswer a = finish(r.t, static_cast<int>(end), result);
      busy_ = false;
      // The handler that ran in the pump may have dropped the reads.
      for (std::size_t k = 0; k < ahead_.size(); ++k)
        if (ahead_[k]->key == key) {
          drop_ahead(k);
          break;
        }
      // Reads asked for long ago and never taken make room for the next.
      for (std::size_t k = ahead_.size(); k-- > 0;)
        if (taken_ - ahead_[k]->asked_at > 4u * static_cast<unsigned>(reads_in_flight_))
          drop_ahead(k);
      // A redirect is walked by exchange(), with its rules for each hop.
      if (a.end == HttpAnswer::End::Complete && is_redirect(a.status) && rq.follow_redirects) break;
      return a;
    }
  }
  if (rq.method == "GET" && !busy_ && held(rq.url)) {
    // The marketplace asked to wait: nothing goes to it meanwhile; the window shows the wait.
    // A handler the pump runs meanwhile gets no request through either.
    busy_ = true;
    bool waited = true;
    for (;;) {
      const auto left = hold_until_ - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) break;
      if (on_busy_wait)
        on_busy_wait(static_cast<int>(
            (std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 999) / 1000));
      const auto step =
          std::min<std::chrono::steady_clock::duration>(left, std::chrono::seconds(1));
      if (!driver_->sleep_until(std::chrono::steady_clock::now() + step, pump, stop_flag)) {
        waited = false;
        break;
      }
    }
    busy_ = false;
    if (on_busy_wait) on_busy_wait(0);
    if (!waited) {
      HttpAnswer a;
      a.end = HttpAnswer::End::Stopped;
      return a;
    }
  }
  return exchange(rq, pump, stop_flag);
}

bool HttpTransport::read_ahead(const HttpRequest& rq, const bool& stop_flag) {
  if (stop_flag || reads_in_flight_ <= 1 || rq.method != "GET" || !ok()) return false;
  const std::string key = request_key(rq);
  for (const auto& r : ahead_)
    if (r->key == key) return true;
  // Twice as many wait as go: an answer taken frees a place on the wire at once, with the
  // next read already asked for.
  if (ahead_.size() >= 2 * static_cast<std::size_t>(reads_in_flight_)) return false;
  for (const std::string& v : rq.values)
    if (v.find_first_of("\r\n") != std::string::npos) return false;
  const std::string url = encode_address(rq.url, true);
  if (!web_scheme(url)) return false;
  auto r = std::make_unique<Ahead>();
  r->request = rq;
  r->key = key;
  r->asked_at = taken_;
  r->t.url = url;
  r->t.method = "GET";
  r->t.easy = curl_easy_init();
  if (!r->t.easy) return false;
  common_options(r->t.easy, useragent_);
  if (share_) curl_easy_setopt(r->t.easy, CURLOPT_SHARE, S(share_));
  trust_only(r->t.easy, ca_file_);
  ahead_.push_back(std::move(r));
  start_waiting_reads();
  return true;
}

bool HttpTransport::held(const std::string& url) const {
  if (std::chrono::steady_clock::now() >= hold_until_) return false;
  const Origin o = origin_of(encode_address(url, true));
  return o.scheme + "://" + o.host + ":" + o.port == hold_origin_;
}

void HttpTransport::start_waiting_reads() {
  using clock = std::chrono::steady_clock;
  if (ahead_.empty()) return;
  int running = 0;
  for (const auto& r : ahead_) {
    if (!r->started) continue;
    int result = CURLE_OK;
    if (!driver_->finished(r->t.easy, &result)) {
      ++running;
      continue;
    }
    // A read the marketplace refused as busy: nothing more goes before it is taken and the
    // wait it asks for is known.
    long status = 0;
    if (result == CURLE_OK &&
        curl_easy_getinfo(r->t.easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
        busy_status(status))
      return;
  }
  for (auto& r : ahead_) {
    if (running >= window_) break;
    if (r->started || held(r->t.url)) continue;
    int wait_ms = std::max(r->request.timeout_ms, 0);
    if (longest_wait_ms > 0) wait_ms = std::min(wait_ms, longest_wait_ms);
    r->deadline = clock::now() + std::chrono::milliseconds(wait_ms);
    prepare(r->t, r->request, true, r->deadline);
    if (!driver_->add(r->t.easy)) break;
    r->started = true;
    ++running;
  }
}

void HttpTransport::drop_ahead(std::size_t index) {
  driver_->remove(ahead_[index]->t.easy);
  ahead_.erase(ahead_.begin() + static_cast<std::ptrdiff_t>(index));
}

const std::string* HttpTransport::peek_ahead(const HttpRequest& rq) const {
  const std::string key = request_key(rq);
  for (const auto& r : ahead_) {
    if (r->key != key) continue;
    int result = CURLE_OK;
    long status = 0;
    if (!r->started || !driver_->finished(r->t.easy, &result) || result != CURLE_OK ||
        curl_easy_getinfo(r->t.easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200)
      return nullptr;
    return &r->t.received;
  }
  return nullptr;
}

void HttpTransport::cancel_reads_ahead() {
  while (!ahead_.empty()) drop_ahead(ahead_.size() - 1);
}

HttpAnswer HttpTransport::exchange(const HttpRequest& rq, Pump& pump, const bool& stop_flag) {
  int wait_ms = std::max(rq.timeout_ms, 0);
  if (longest_wait_ms > 0) wait_ms = std::min(wait_ms, longest_wait_ms);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  if (!ok()) return failure("HTTP-yhteytt\xe4 ei voitu luoda");
  // The pump may run a handler that starts another request; the one handle is in use.
  if (busy_) {
    HttpAnswer a = failure("Edellinen pyynt\xf6 on viel\xe4 kesken");
    a.end = HttpAnswer::End::NotSent;
    return a;
  }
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

void HttpTransport::prepare(Transfer& t, const HttpRequest& rq, bool own_host,
                            std::chrono::steady_clock::time_point deadline) {
  CURL* c = t.easy;
  curl_easy_setopt(c, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t.received);
  t.error[0] = 0;
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, t.error);

  t.body = BodyCursor{&rq.body, 0};
  curl_slist_free_all(t.headers);
  t.headers = nullptr;
  for (size_t i = 0; i < rq.names.size(); ++i) {
    // Another host gets only what describes the body, never the caller's credentials.
    if (!own_host && lower_ascii(rq.names[i]) != "content-type") continue;
    const std::string value = i < rq.values.size() ? rq.values[i] : std::string();
    // "Name;" is libcurl's way to send a header with an empty value.
    std::string line = value.empty() ? rq.names[i] + ";" : rq.names[i] + ": " + value;
    t.headers = curl_slist_append(t.headers, line.c_str());
  }
  // Requests share kept-alive connections. One idle for as long as its server keeps one
  // open may be closing at that very moment, so it is not taken again; a request that
  // meets a connection closed under it fails (its body is never rewound and sent again) and
  // the caller's probe decides. A request with an empty body gets a connection of its own:
  // libcurl would send it again on a fresh one, body or not.
  const Origin target = origin_of(t.url);
  t.origin = target.scheme + "://" + target.host + ":" + target.port;
  const auto known = keep_alive_.find(t.origin);
  // Whole seconds of idleness, cut down: an announced timeout of T seconds allows reuse
  // of connections idle for less than T - 1 s. Without an announcement: less than 3 s.
  const long max_idle = known != keep_alive_.end() ? std::max(known->second - 2, 0L) : 2L;
  curl_easy_setopt(c, CURLOPT_MAXAGE_CONN, max_idle);
  const long own_connection = t.method != "GET" && rq.body.empty() ? 1L : 0L;
  curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, own_connection);
  curl_easy_setopt(c, CURLOPT_FORBID_REUSE, own_connection);
  t.seen = KeepAlive();
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, read_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t.seen);
  // libcurl's own total is what is left of the request's time: it shares it between the
  // addresses of a host instead of spending it all on the first.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(left, 1)));
  if (t.method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
  } else {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, read_body);
    curl_easy_setopt(c, CURLOPT_READDATA, &t.body);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, t.method == "POST" ? nullptr : t.method.c_str());
    // No "100-continue" round trip: the body goes out with the request.
    t.headers = curl_slist_append(t.headers, "Expect:");
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, t.headers);
  curl_slist_free_all(t.resolve);
  t.resolve = nullptr;
  for (const std::string& entry : resolve) t.resolve = curl_slist_append(t.resolve, entry.c_str());
  curl_easy_setopt(c, CURLOPT_RESOLVE, t.resolve);
}

HttpAnswer HttpTransport::finish(Transfer& t, int end, int result) {
  HttpAnswer a;
  const auto how = static_cast<NetDriver::End>(end);
  if (how == NetDriver::End::Stopped) {
    a.end = HttpAnswer::End::Stopped;
  } else if (how == NetDriver::End::TimedOut || result == CURLE_OPERATION_TIMEDOUT) {
    // libcurl's own limits (connection, stalled transfer, the total) are the deadline too.
    a.end = HttpAnswer::End::TimedOut;
  } else if (result != CURLE_OK) {
    a.end = HttpAnswer::End::Failed;
    a.curl_code = result;
    // The error buffer names the reason ("certificate has expired"), the code only its kind.
    a.error = t.error[0] ? std::string(t.error) : curl_easy_strerror(static_cast<CURLcode>(result));
  } else {
    a.end = HttpAnswer::End::Complete;
    a.body = std::move(t.received);
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &a.status);
    char* type = nullptr;
    if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
      a.content_type = type;
    curl_off_t retry_after = 0;
    if (busy_status(a.status) &&
        curl_easy_getinfo(t.easy, CURLINFO_RETRY_AFTER, &retry_after) == CURLE_OK &&
        retry_after > 0)
      a.retry_after_s = static_cast<long>(std::min<curl_off_t>(retry_after, 1000000));
  }
  t.received.clear();
  if (t.seen.timeout_s >= 0) keep_alive_[t.origin] = t.seen.timeout_s;
  return a;
}

HttpAnswer HttpTransport::transfer(const HttpRequest& rq, const std::string& url,
                                   const std::string& method, bool own_host, Pump& pump,
                                   const bool& stop_flag,
                                   std::chrono::steady_clock::time_point deadline) {
  Transfer t;
  t.easy = E(easy_);
  t.url = url;
  t.method = method;
  prepare(t, rq, own_host, deadline);
  HttpAnswer a;
  if (!driver_->add(t.easy)) {
    a = failure("HTTP-yhteytt\xe4 ei voitu luoda");
  } else {
    const NetDriver::End end = driver_->wait(t.easy, pump, stop_flag, deadline, [&] {
      if (on_progress)
        on_progress(static_cast<std::int64_t>(t.body.at),
                    static_cast<std::int64_t>(rq.body.size()));
    });
    int result = CURLE_OK;
    driver_->finished(t.easy, &result);
    a = finish(t, static_cast<int>(end), result);
    driver_->remove(t.easy);  // aborts a transfer still under way
  }
  curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(t.easy, CURLOPT_RESOLVE, nullptr);
  curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, nullptr);
  return a;
}
