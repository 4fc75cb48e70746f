#pragma once
// The sandbox marketplace server: the marketplace API and website, the picture host and
// admin routes under /_sandbox/, on loopback only. Tests start it in-process on a free
// port; tuvora-sandbox runs it standalone.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store.h"

namespace httplib {
class Server;
}

namespace tuvora_sandbox {
class Relay;
struct TlsIdentity;

// Paths under the server address. Marketplace paths contain "tuvora" as the program
// expects of marketplace addresses.
inline constexpr const char* api_path = "/tuvora/api/1.1/";
inline constexpr const char* www_path = "/tuvora/www/";
inline constexpr const char* maker_path = "/maker/";
inline constexpr const char* aijaa_path = "/aijaa/";
inline constexpr const char* imgur_path = "/imgur/api/3/";
inline constexpr const char* imgur_page_path = "/imgur/page/";
inline constexpr const char* imgur_image_path = "/imgur/i/";
inline constexpr const char* tuvorakuva_path = "/tuvorakuva/";

// A fault injected on the requests whose path starts with path_prefix (and whose method
// matches, when given).
struct Fault {
  std::string method;          // "" = any
  std::string path_prefix;     // e.g. "/tuvora/api/1.1/users/"; "...$" = that path only
  std::string query_contains;  // "" = any query, else a part the raw query must contain
  int delay_ms = 0;            // before the answer
  int status = 0;              // answer with this status instead (body kept)
  bool truncate = false;       // announce the whole body, send half, close
  bool non_utf8 = false;       // body sent as Latin-1 bytes instead of UTF-8
  int times = -1;              // how many requests it hits; -1 = all
  // Share of the matching requests hit, drawn from a generator started from seed.
  double rate = 1.0;
  std::uint32_t seed = 0;
  // Processed, answer lost: the route does its work (the store changes), then the
  // connection is closed without an answer (after delay_ms, when given).
  bool after = false;
  std::uint64_t draws = 0;  // generator state: draws made so far
  // With a status: the Retry-After header, seconds (-1 = none).
  int retry_after = -1;
  // The draw depends on the request's path instead of its turn: the same requests are hit
  // whatever order they come in.
  bool by_path = false;
};

struct LoggedRequest {
  std::string method;
  std::string path;
  std::string query;  // raw, without "?"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // empty when a status fault answered before the body was read
  // multipart/form-data bodies are parsed by the server and kept as their parts instead
  struct Part {
    std::string name, filename, content_type, content;
  };
  std::vector<Part> parts;
  std::uint64_t seq = 0;
  std::chrono::steady_clock::time_point received;  // when the server began with it
  double duration_ms = 0;  // the server's own handling time, answer writing excluded
  bool dropped = false;    // answered by closing the connection (a processed-answer-lost fault)
  int remote_port = 0;     // the client's end of the connection: the same on a reused one
  // First header of that name (case-insensitive), "" when absent.
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const;
};

class Server {
 public:
  Server();
  // Serves https with the given certificate and key instead of http.
  explicit Server(const TlsIdentity& tls);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1 (port 0 = a free one) and serves on a background thread. Returns the
  // port, or 0 when it cannot bind (or the certificate was not usable).
  int start(int port = 0);
  void stop();
  // Before start: clients reach the server through a relay that holds every chunk for ms
  // milliseconds in each direction, as a link with a round trip of twice that would.
  void set_latency(int ms) { latency_ms_ = ms; }
  // How long an idle kept-alive connection stays open (announced in every answer).
  void set_keep_alive_timeout(int seconds);
  // A busy marketplace: beyond n requests at once the answer is 503, beyond r requests in
  // a second 429, each with "Retry-After: 1". 0 = no limit.
  void set_max_connections(int n) {
    std::lock_guard<std::mutex> lock(mutex_);
    max_connections_ = n;
  }
  void set_rate_limit(int r) {
    std::lock_guard<std::mutex> lock(mutex_);
    rate_limit_ = r;
  }
  int port() const { return port_; }
  bool tls() const { return tls_; }
  // "http://127.0.0.1:N", or "https://..." when serving TLS
  std::string origin() const;
  std::string api_base() const { return origin() + api_path; }
  std::string www_base() const { return origin() + www_path; }
  std::string maker_base() const { return origin() + maker_path; }
  // NAME=value pairs that point Vorkalo at this server.
  std::vector<std::pair<std::string, std::string>> deployment() const;

  // The store, under the server's lock.
  template <class F>
  auto with_store(F f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return f(store_);
  }
  void reset();
  bool seed(const std::string& name);  // "demo" or "empty"
  void add_fault(const Fault& fault);
  void clear_faults();
  std::vector<LoggedRequest> requests() const;
  void clear_requests();
  // Cuts the delays of requests in flight short and waits until each has been answered,
  // so that nothing runs in a handler once a test (or the program) moves on.
  void settle();
  // Serves fixed bytes at a path (other sites' files: version files, pages). GET answers
  // them; an empty body gives an empty 200 answer.
  void put_file(const std::string& path, const std::string& bytes,
                const std::string& content_type = "text/plain; charset=utf-8");
  // Base of the listing picture addresses in item documents; by default this server's
  // picture host. A deployment behind TLS sets its https address, which documents keep.
  std::string picture_base() const;
  void set_picture_base(const std::string& base);

 private:
  void routes();
  void api_routes();
  void www_routes();
  void admin_routes();
  void maker_routes();
  void closed_routes();
  void sales_routes();
  void images_routes();
  void items_routes();
  void hosts_routes();
  void open_routes();

  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<Relay> relay_;
  std::thread thread_;
  int port_ = 0;
  bool tls_ = false;
  int latency_ms_ = 0;
  mutable std::mutex mutex_;
  Store store_;
  std::vector<Fault> faults_;
  std::vector<LoggedRequest> log_;
  std::uint64_t log_seq_ = 0;
  std::map<std::string, std::pair<std::string, std::string>> files_;  // path -> bytes, type
  std::string picture_base_;
  // Delays wait on this so that stop() and settle() do not hang on a slow fault.
  std::condition_variable stopping_cv_;
  bool stopping_ = false;
  std::uint64_t cuts_ = 0;  // settle() counts up; a delay begun before a cut ends
  int in_flight_ = 0;       // requests between the pre- and post-routing handlers
  int max_connections_ = 0;
  int rate_limit_ = 0;
  std::vector<std::chrono::steady_clock::time_point> recent_;  // requests served, last second
  std::condition_variable idle_cv_;
  bool delay(std::unique_lock<std::mutex>& lock, int ms);
};

}  // namespace tuvora_sandbox
