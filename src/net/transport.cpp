#include "net/transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "app/services.h"

namespace {
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t write_body(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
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
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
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

HttpAnswer HttpTransport::send(const HttpRequest& rq, Pump& pump, const bool& stop_flag) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  const auto deadline = start + std::chrono::milliseconds(std::max(rq.timeout_ms, 0));
  HttpAnswer a;
  if (!ok()) {
    a.error = "HTTP-yhteytt\xe4 ei voitu luoda";
    return a;
  }
  // The pump may run a handler that starts another request; the one handle is in use.
  if (busy_) {
    a.error = "Edellinen pyynt\xf6 on viel\xe4 kesken";
    return a;
  }
  busy_ = true;
  CURL* c = E(easy_);
  curl_easy_setopt(c, CURLOPT_URL, rq.url.c_str());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, rq.follow_redirects ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &a.body);

  curl_slist* headers = nullptr;
  for (size_t i = 0; i < rq.names.size(); ++i) {
    const std::string value = i < rq.values.size() ? rq.values[i] : std::string();
    // "Name;" is libcurl's way to send a header with an empty value.
    std::string line = value.empty() ? rq.names[i] + ";" : rq.names[i] + ": " + value;
    headers = curl_slist_append(headers, line.c_str());
  }
  if (rq.method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
  } else {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, rq.body.data());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, rq.method == "POST" ? nullptr : rq.method.c_str());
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
  curl_slist_free_all(headers);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  busy_ = false;
  return a;
}
