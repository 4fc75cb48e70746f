#include "server.h"

#include <httplib.h>
#include <openssl/pem.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "common.h"
#include "drop_connection.h"
#include "relay.h"
#include "tls.h"

namespace tuvora_sandbox {
namespace {
thread_local std::optional<Fault> current_fault;
// The log entry of the request this worker thread serves; its body is read after routing.
thread_local std::uint64_t current_entry = 0;
thread_local std::chrono::steady_clock::time_point current_start;
thread_local bool current_counted = false;  // this thread's request is in in_flight_
// A fault answered before the request's body was read: the connection ends after the answer.
thread_local bool close_after_answer = false;

// The n-th draw of a fault's generator, in [0, 1): the same seed gives the same hits.
double fault_draw(std::uint32_t seed, std::uint64_t n) {
  std::uint64_t z = (static_cast<std::uint64_t>(seed) << 32) + n + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / 9007199254740992.0;
}

}  // namespace

std::string LoggedRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (lower(k) == lower(name)) return v;
  return {};
}

bool LoggedRequest::has_header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (lower(k) == lower(name)) return true;
  return false;
}

Server::Server() : http_(std::make_unique<httplib::Server>()) { routes(); }

namespace {
std::unique_ptr<httplib::Server> tls_server(const TlsIdentity& tls) {
  auto read_pem = [](const std::string& pem, auto reader) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    auto* object = bio ? reader(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    return object;
  };
  X509* cert = read_pem(tls.cert_pem, PEM_read_bio_X509);
  EVP_PKEY* key = read_pem(tls.key_pem, PEM_read_bio_PrivateKey);
  // The server's context takes references of its own.
  auto server = std::make_unique<httplib::SSLServer>(cert, key);
  X509_free(cert);
  EVP_PKEY_free(key);
  return server;
}
}  // namespace

Server::Server(const TlsIdentity& tls) : http_(tls_server(tls)), tls_(true) { routes(); }

Server::~Server() { stop(); }

std::string Server::origin() const {
  return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

std::vector<std::pair<std::string, std::string>> Server::deployment() const {
  const std::string o = origin();
  return {{"VORKALO_API_BASE", o + api_path},
          {"VORKALO_WWW_BASE", o + www_path},
          {"VORKALO_MAKER_BASE", o + maker_path},
          {"VORKALO_AIJAA_BASE", o + aijaa_path},
          {"VORKALO_IMGUR_BASE", o + imgur_path},
          {"VORKALO_IMGUR_PAGE_BASE", o + imgur_page_path},
          {"VORKALO_IMGUR_IMAGE_BASE", o + imgur_image_path},
          {"VORKALO_TUVORAKUVA_BASE", o + tuvorakuva_path},
          {"VORKALO_OPEN_ROUTE", "api"}};
}

int Server::start(int port) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
  }
  if (!http_->is_valid()) return port_ = 0;
  // Behind a relay the server itself listens on a free port and the relay on the one asked.
  const int own = latency_ms_ > 0 ? 0 : port;
  port_ = own == 0 ? http_->bind_to_any_port("127.0.0.1")
                   : (http_->bind_to_port("127.0.0.1", own) ? own : -1);
  if (port_ <= 0) {
    port_ = 0;
    return 0;
  }
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (latency_ms_ > 0) {
    relay_ = std::make_unique<Relay>();
    port_ = relay_->start(port, port_, latency_ms_);
    if (port_ == 0) {
      stop();
      return 0;
    }
  }
  return port_;
}

void Server::set_keep_alive_timeout(int seconds) { http_->set_keep_alive_timeout(seconds); }

void Server::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stopping_cv_.notify_all();
  if (relay_) relay_->stop();
  if (thread_.joinable()) {
    http_->stop();
    thread_.join();
  }
}

bool Server::delay(std::unique_lock<std::mutex>& lock, int ms) {
  const std::uint64_t cuts = cuts_;
  return stopping_cv_.wait_for(lock, std::chrono::milliseconds(ms),
                               [&] { return stopping_ || cuts_ != cuts; });
}

void Server::settle() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++cuts_;
  stopping_cv_.notify_all();
  idle_cv_.wait_for(lock, std::chrono::seconds(30), [this] { return in_flight_ == 0; });
}

void Server::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  store_.reset();
  faults_.clear();
  log_.clear();
  files_.clear();
}

bool Server::seed(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (name == "demo") {
    seed_demo(store_);
    return true;
  }
  if (name == "bulk") {
    seed_bulk(store_, 2000);
    return true;
  }
  if (name == "empty") {
    store_.reset();
    return true;
  }
  if (name == "sales-bench") {
    seed_sales_bench(store_, 10000);
    return true;
  }
  return false;
}

void Server::add_fault(const Fault& f) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(f);
}

void Server::clear_faults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

std::vector<LoggedRequest> Server::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

void Server::clear_requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

void Server::put_file(const std::string& path, const std::string& bytes,
                      const std::string& content_type) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_[path] = {bytes, content_type};
}

void Server::routes() {
  using httplib::Request;
  using httplib::Response;
  http_->set_keep_alive_max_count(1000);
  // A worker per kept-alive connection: 16 reads in flight, the downloads and a second
  // client must not wait for a connection to go idle.
  http_->new_task_queue = [] { return new httplib::ThreadPool(48); };
  // Runs once the answer is written.
  http_->set_logger([this](const Request& req, const Response&) {
    if (!close_after_answer) return;
    close_after_answer = false;
    close_gracefully(req.local_port > 0 ? req.local_port : port_, req.remote_port);
  });
  // Headers and body go out in two writes; without this a reused connection waits for
  // the client's delayed acknowledgement (about 40 ms) before the body.
  http_->set_tcp_nodelay(true);
  // An id too long for a number names nothing: not found, as the marketplace answers.
  http_->set_exception_handler([](const Request& req, Response& res, std::exception_ptr ep) {
    try {
      std::rethrow_exception(ep);
    } catch (const std::out_of_range&) {
      if (req.path.rfind(api_path, 0) == 0)
        return send_errors(res, 404, "not_found", "Ei l\u00f6ydy");
      res.status = 404;
      res.set_content("<html><body><h1>Sivua ei l\u00f6ydy</h1></body></html>",
                      "text/html; charset=utf-8");
      return;
    } catch (...) {
    }
    res.status = 500;
  });
  http_->set_pre_routing_handler([this](const Request& req, Response& res) {
    current_fault.reset();
    current_entry = 0;
    current_start = std::chrono::steady_clock::now();
    if (req.path.rfind("/_sandbox/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
    std::unique_lock<std::mutex> lock(mutex_);
    if (!current_counted) {
      current_counted = true;
      ++in_flight_;
    }
    LoggedRequest r;
    r.method = req.method;
    r.path = req.path;
    const size_t q = req.target.find('?');
    if (q != std::string::npos) r.query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    r.body = req.body;
    r.remote_port = req.remote_port;
    r.seq = ++log_seq_;
    r.received = current_start;
    current_entry = r.seq;
    log_.push_back(std::move(r));
    // The marketplace sheds load before it looks at the request.
    const auto now = std::chrono::steady_clock::now();
    int shed = 0;
    if (max_connections_ > 0 && in_flight_ > max_connections_) {
      shed = 503;
    } else if (rate_limit_ > 0) {
      std::erase_if(recent_, [&](auto t) { return now - t >= std::chrono::seconds(1); });
      if (static_cast<int>(recent_.size()) >= rate_limit_)
        shed = 429;
      else
        recent_.push_back(now);
    }
    if (shed) {
      Fault f;
      f.status = shed;
      f.retry_after = 1;
      current_fault = f;
    }
    for (Fault& f : faults_) {
      if (shed) break;
      if (f.times == 0) continue;
      if (!f.method.empty() && f.method != req.method) continue;
      // A path ending in "$" names one path exactly, else every path below it.
      if (!f.path_prefix.empty() && f.path_prefix.back() == '$') {
        if (req.path != f.path_prefix.substr(0, f.path_prefix.size() - 1)) continue;
      } else if (req.path.rfind(f.path_prefix, 0) != 0) {
        continue;
      }
      if (!f.query_contains.empty() && req.target.find(f.query_contains) == std::string::npos)
        continue;
      if (f.rate < 1.0 &&
          fault_draw(f.seed, f.by_path ? std::hash<std::string>{}(req.path) : f.draws++) >= f.rate)
        continue;
      if (f.times > 0) --f.times;
      current_fault = f;
      break;
    }
    if (current_fault && current_fault->delay_ms > 0 && !current_fault->after)
      delay(lock, current_fault->delay_ms);
    // A status fault answers in place of the route: what the route would do does not happen.
    // Its body is never read, so the connection cannot carry another request: as a real
    // server does, it says so in the answer and closes after it.
    if (current_fault && current_fault->status) {
      // A GET has no body left unread: its connection can carry the next request.
      close_after_answer = !(shed && req.method == "GET");
      if (current_fault->retry_after >= 0)
        res.set_header("Retry-After", std::to_string(current_fault->retry_after));
      if (req.path.rfind(api_path, 0) == 0) {
        send_errors(res, current_fault->status, "sandbox_fault", "Palvelussa on h\u00e4iri\u00f6");
      } else {
        res.status = current_fault->status;
        res.set_content("<html><body><h1>Palvelussa on h\u00e4iri\u00f6</h1></body></html>",
                        "text/html; charset=utf-8");
      }
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http_->set_post_routing_handler([this](const Request& req, Response& res) {
    struct Done {
      Server* s;
      ~Done() {
        if (!current_counted) return;
        current_counted = false;
        std::lock_guard<std::mutex> lock(s->mutex_);
        if (--s->in_flight_ == 0) s->idle_cv_.notify_all();
      }
    } done{this};
    if (close_after_answer) {
      res.headers.erase("Keep-Alive");
      res.set_header("Connection", "close");
    }
    const bool drop = current_fault && current_fault->after && !current_fault->status;
    if (current_entry) {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto r = log_.rbegin(); r != log_.rend(); ++r)
        if (r->seq == current_entry) {
          r->duration_ms = std::chrono::duration<double, std::milli>(
                               std::chrono::steady_clock::now() - current_start)
                               .count();
          r->dropped = drop;
          r->body = req.body;
          for (const auto& [name, part] : req.files)
            r->parts.push_back({name, part.filename, part.content_type, part.content});
          break;
        }
      current_entry = 0;
    }
    if (!current_fault) return;
    const Fault f = *current_fault;
    current_fault.reset();
    if (drop) {
      if (f.delay_ms > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        delay(lock, f.delay_ms);
      }
      // The work is done; the client gets no byte of the answer.
      drop_connection(req.local_port > 0 ? req.local_port : port_, req.remote_port);
      return;
    }
    if (f.non_utf8) {
      res.body = utf8_to_latin1(res.body);
      res.headers.erase("Content-Length");  // set_content fixed the UTF-8 length
      res.set_header("Content-Length", std::to_string(res.body.size()));
    }
    if (f.truncate) {
      const std::string body = res.body;
      const std::string type = res.get_header_value("Content-Type");
      res.body.clear();
      res.headers.erase("Content-Length");
      res.set_header("Content-Length", std::to_string(body.size()));
      res.set_content_provider(body.size(), type,
                               [body](size_t offset, size_t, httplib::DataSink& sink) {
                                 const size_t half = body.size() / 2;
                                 if (offset < half) {
                                   sink.write(body.data() + offset, half - offset);
                                   return true;
                                 }
                                 return false;  // cut: the connection closes mid-body
                               });
    }
  });
  open_routes();
  items_routes();
  api_routes();
  closed_routes();
  images_routes();
  hosts_routes();
  www_routes();
  admin_routes();
  maker_routes();
  sales_routes();
  // Pictures of the marketplace's picture host.
  http_->Get(std::string(tuvorakuva_path) + R"(kuvat/(\d+)_orig\.jpg)",
             [this](const Request& req, Response& res) {
               std::lock_guard<std::mutex> lock(mutex_);
               auto p = store_.pictures.find(std::stoll(req.matches[1]));
               if (p == store_.pictures.end()) {
                 res.status = 404;
                 return;
               }
               res.set_content(p->second.bytes, p->second.content_type);
             });
  // Files put by put_file, on any path no other route serves.
  http_->Get(".*", [this](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto f = files_.find(req.path);
    if (f == files_.end()) {
      res.status = 404;
      res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
      return;
    }
    res.set_content(f->second.first, f->second.second);
  });
  // Other posts are answered 404, after their bodies were read into the request log.
  auto not_found = [](const Request&, Response& res) {
    res.status = 404;
    res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
  };
  http_->Post(".*", not_found);
  http_->Put(".*", not_found);
}

}  // namespace tuvora_sandbox
