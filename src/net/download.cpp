#include "net/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

#include "net/driver.h"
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
struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// One download's handle and what it received.
struct DownloadTransfer {
  std::unique_ptr<CURL, EasyDeleter> easy;
  Sink sink;
  char error[CURL_ERROR_SIZE] = {};
  std::string url;
  std::string address;  // as the caller gave it: a later download of it takes this one
  std::size_t max_bytes = 0;
  bool https_only = false;
  std::chrono::steady_clock::time_point deadline;
  NetDriver* driver = nullptr;  // where it runs
  bool added = false;
  std::uint64_t asked_at = 0;  // downloads taken before it was sent ahead
  ~DownloadTransfer() {
    if (added) driver->remove(easy.get());
  }
};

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
    ahead.clear();  // their handles use the share
    if (share_) curl_share_cleanup(share_);
  }
  DownloadConnections(const DownloadConnections&) = delete;
  DownloadConnections& operator=(const DownloadConnections&) = delete;
  CURLSH* get() const { return share_; }
  // Downloads sent ahead of the download_to_file that takes them.
  std::deque<std::unique_ptr<DownloadTransfer>> ahead;
  std::uint64_t taken = 0;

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

bool http_address(const std::string& address) {
  const std::string lower = lower_cp1252(address);
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

namespace {
bool same_download(const DownloadTransfer& t, const std::string& address,
                   const DownloadOptions& options) {
  return t.address == address && t.max_bytes == options.max_bytes &&
         t.https_only == options.https_redirects_only;
}

void set_up(NetSession& app, DownloadTransfer& t, const DownloadConnections& shared,
            const DownloadOptions& options) {
  CURL* c = t.easy.get();
  t.url = cp1252_to_utf8(t.address);
  t.sink.limit = options.max_bytes;
  t.max_bytes = options.max_bytes;
  t.https_only = options.https_redirects_only;
  curl_easy_setopt(c, CURLOPT_URL, t.url.c_str());
  if (shared.get()) curl_easy_setopt(c, CURLOPT_SHARE, shared.get());
  // An idle connection is taken again only while its server surely still keeps it; a GET
  // that meets a connection the server has closed is sent again on a new one.
  curl_easy_setopt(c, CURLOPT_MAXAGE_CONN, 2L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // An https address never steps down to http on a redirect.
  const bool https = lower_cp1252(t.address).rfind("https://", 0) == 0;
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR,
                   options.https_redirects_only || https ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  const std::string ca_file = path_to_os(app.deployment().ca_file);
  if (!ca_file.empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, ca_file.c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);  // that file's authorities only
  }
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // A bad link: see the transport. A slow picture that still moves is not cut.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 25L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(options.timeout_ms, 1)));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, t.error);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_capped);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t.sink);
  if (app.xmlhttp) curl_easy_setopt(c, CURLOPT_USERAGENT, app.xmlhttp->useragent().c_str());
  t.deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(options.timeout_ms, 0));
}

NetDriver* driver_of(NetSession& app) { return app.xmlhttp ? &app.xmlhttp->driver() : nullptr; }

void prepare_session(NetSession& app) {
  // The transport's first handle sets up libcurl for the program; a download may come first.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (!app.downloads) app.downloads = std::make_shared<DownloadConnections>();
}
}  // namespace

bool download_ahead(NetSession& app, const std::string& address, const DownloadOptions& options) {
  NetDriver* driver = driver_of(app);
  if (!driver || app.stop_flag || options.stream || !http_address(address)) return false;
  const int limit = app.xmlhttp->reads_in_flight();
  prepare_session(app);
  auto& ahead = app.downloads->ahead;
  for (const auto& t : ahead)
    if (same_download(*t, address, options)) return true;
  // Ones sent long ago and never taken make room for the next.
  std::erase_if(ahead, [&](const auto& t) {
    return app.downloads->taken - t->asked_at > 4u * static_cast<unsigned>(limit);
  });
  if (limit <= 1 || ahead.size() >= static_cast<std::size_t>(limit)) return false;
  auto t = std::make_unique<DownloadTransfer>();
  t->easy.reset(curl_easy_init());
  if (!t->easy) return false;
  t->address = address;
  t->driver = driver;
  t->asked_at = app.downloads->taken;
  set_up(app, *t, *app.downloads, options);
  if (!driver->add(t->easy.get())) return false;
  t->added = true;
  ahead.push_back(std::move(t));
  return true;
}

void cancel_downloads_ahead(NetSession& app) {
  if (app.downloads) app.downloads->ahead.clear();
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
  prepare_session(app);
  // Held for this download: a window closed meanwhile may take the session's reference.
  const std::shared_ptr<DownloadConnections> shared = app.downloads;
  // The one sent ahead for this address, when there is one.
  std::unique_ptr<DownloadTransfer> taken;
  if (!options.stream) ++shared->taken;
  if (!options.stream)
    for (auto it = shared->ahead.begin(); it != shared->ahead.end(); ++it)
      if (same_download(**it, address, options)) {
        taken = std::move(*it);
        shared->ahead.erase(it);
        break;
      }
  // The transport's multi handle when there is one: its wait drives the downloads too.
  std::unique_ptr<NetDriver> own_driver;
  NetDriver* driver = taken ? taken->driver : driver_of(app);
  if (!driver) driver = (own_driver = std::make_unique<NetDriver>()).get();
  // Declared after the driver it may run on: removed from it first.
  std::unique_ptr<DownloadTransfer> transfer = std::move(taken);
  if (!transfer) {
    transfer = std::make_unique<DownloadTransfer>();
    transfer->easy.reset(curl_easy_init());
    transfer->address = address;
    transfer->driver = driver;
    if (!transfer->easy || !driver->ok()) {
      error = "Latausyhteytt\xe4 ei voitu luoda";
      return false;
    }
    set_up(app, *transfer, *shared, options);
  }
  DownloadTransfer& t = *transfer;
  CURL* c = t.easy.get();
  Sink& sink = t.sink;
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

  std::size_t reported = 0;
  bool complete = false;
  int result = CURLE_OK;
  if (t.added || driver->add(c)) {
    t.added = true;
    const NetDriver::End end = driver->wait(c, app.pump(), app.stop_flag, t.deadline, [&] {
      if (options.progress && sink.received != reported) {
        reported = sink.received;
        options.progress(reported);
      }
    });
    complete = end == NetDriver::End::Finished;
    driver->finished(c, &result);
    if (complete && result == CURLE_OPERATION_TIMEDOUT) complete = false;
  }
  if (options.progress && sink.received != reported) options.progress(sink.received);
  long status = 0;
  if (complete) curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (t.added) driver->remove(c);
  t.added = false;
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
    error = t.error[0] ? std::string(t.error) : curl_easy_strerror(static_cast<CURLcode>(result));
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
