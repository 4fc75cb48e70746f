#include "net/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>

#include "net/session.h"
#include "net/transport.h"
#include "util/files.h"
#include "util/text.h"

namespace {
struct Sink {
  std::string bytes;
  std::FILE* file = nullptr;  // streaming: bytes go here instead
  std::size_t received = 0;
  std::size_t limit = 0;
  bool too_large = false;
  bool write_failed = false;
};

size_t write_capped(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  if (sink->received + n > sink->limit) {
    sink->too_large = true;
    return 0;  // ends the transfer
  }
  if (sink->file) {
    if (std::fwrite(data, 1, n, sink->file) != n) {
      sink->write_failed = true;
      return 0;
    }
  } else {
    sink->bytes.append(data, n);
  }
  sink->received += n;
  return n;
}

}  // namespace

// Downloads come one after another from the same few hosts (a fetch of closed listings
// takes a picture every few listings): they share kept-alive connections, TLS sessions and
// name lookups, so each one costs a round trip instead of a TCP and a TLS handshake.
class DownloadConnections {
 public:
  DownloadConnections() : share_(curl_share_init()) {
    if (!share_) return;
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, lock);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlock);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  ~DownloadConnections() {
    if (share_) curl_share_cleanup(share_);
  }
  DownloadConnections(const DownloadConnections&) = delete;
  DownloadConnections& operator=(const DownloadConnections&) = delete;
  CURLSH* get() const { return share_; }

 private:
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<DownloadConnections*>(user)->mutex(data).lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<DownloadConnections*>(user)->mutex(data).unlock();
  }
  std::mutex& mutex(curl_lock_data data) {
    return locks_[static_cast<std::size_t>(data) % locks_.size()];
  }
  CURLSH* share_;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

namespace {
struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
}  // namespace

bool http_address(const std::string& address) {
  const std::string lower = lower_cp1252(address);
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

bool download_to_file(NetSession& app, const std::string& address, const std::string& file,
                      const DownloadOptions& options, std::string& error, DownloadInfo* info) {
  error.clear();
  DownloadInfo local;
  DownloadInfo& out = info ? *info : local;
  out = DownloadInfo();
  if (!http_address(address)) {
    error = "Osoite ei ole http- tai https-osoite";
    return false;
  }
  // The transport's first handle sets up libcurl for the program; a download may come first.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (!app.downloads) app.downloads = std::make_shared<DownloadConnections>();
  // Held for this download: a window closed meanwhile may take the session's reference.
  const std::shared_ptr<DownloadConnections> shared = app.downloads;
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) {
    error = "Latausyhteytt\xe4 ei voitu luoda";
    return false;
  }
  CURL* c = easy.get();
  const std::string url = cp1252_to_utf8(address);
  Sink sink;
  sink.limit = options.max_bytes;
  // A streamed download is written under a temporary name beside the target.
  const std::string part = file + ".part";
  if (options.stream) {
    sink.file = std::fopen(path_to_os(part).c_str(), "wb");
    if (!sink.file) {
      error = "Tiedostoa ei voitu kirjoittaa";
      return false;
    }
  }
  auto drop_part = [&] {
    if (sink.file) std::fclose(sink.file);
    sink.file = nullptr;
    if (options.stream) delete_file(part);
  };
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  if (shared->get()) curl_easy_setopt(c, CURLOPT_SHARE, shared->get());
  // An idle connection is taken again only while its server surely still keeps it; a GET
  // that meets a connection the server has closed is sent again on a new one.
  curl_easy_setopt(c, CURLOPT_MAXAGE_CONN, 2L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // An https address never steps down to http on a redirect.
  const bool https = lower_cp1252(address).rfind("https://", 0) == 0;
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR,
                   options.https_redirects_only || https ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string ca_file = path_to_os(app.deployment().ca_file);
  if (!ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca_file.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_capped);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  if (app.xmlhttp) curl_easy_setopt(c, CURLOPT_USERAGENT, app.xmlhttp->useragent().c_str());

  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(std::max(options.timeout_ms, 0));
  bool complete = false;
  CURLcode result = CURLE_OK;
  std::size_t reported = 0;
  curl_multi_add_handle(multi.get(), c);
  for (;;) {
    int running = 0;
    curl_multi_perform(multi.get(), &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) {
        complete = true;
        result = msg->data.result;
      }
    if (options.progress && sink.received != reported) {
      reported = sink.received;
      options.progress(reported);
    }
    if (complete || app.stop_flag || clock::now() >= deadline) break;
    app.pump().run();
    if (app.stop_flag || clock::now() >= deadline) break;
    curl_multi_poll(multi.get(), nullptr, 0, 10, nullptr);
  }
  long status = 0;
  if (complete) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(multi.get(), c);
  out.status = status;
  out.bytes = sink.received;

  if (!complete) {
    out.stopped = app.stop_flag;
    error = app.stop_flag ? "Keskeytetty" : "Aikakatkaisu";
    drop_part();
    return false;
  }
  if (sink.too_large || result == CURLE_FILESIZE_EXCEEDED) {
    error = "Tiedosto on liian suuri";
    drop_part();
    return false;
  }
  if (sink.write_failed) {
    error = "Tiedostoa ei voitu kirjoittaa";
    drop_part();
    return false;
  }
  if (result != CURLE_OK) {
    error = curl_easy_strerror(result);
    drop_part();
    return false;
  }
  if (status < 200 || status > 299) {
    error = "HTTP " + std::to_string(status);
    drop_part();
    return false;
  }
  if (options.stream) {
    const bool closed = std::fclose(sink.file) == 0;
    sink.file = nullptr;
    if (!closed || !rename_file(part, file)) {
      delete_file(part);
      error = "Tiedostoa ei voitu kirjoittaa";
      return false;
    }
    return true;
  }
  if (options.accept && !options.accept(sink.bytes)) {
    error = "Tiedosto ei ole kuva";
    return false;
  }
  if (!write_file_atomic(file, sink.bytes)) {
    error = "Tiedostoa ei voitu kirjoittaa";
    return false;
  }
  return true;
}
