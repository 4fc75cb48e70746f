/*
 * Registers the sandbox's control endpoints on the shared HTTP server. Each handler turns query
 * parameters or a JSON body into a call on the Server (reset, seed, add_fault, put_file, the
 * request log) and answers with JSON through send_json or send_errors. The two clock handlers lock
 * mutex_ because they read and change store_.clock_offset directly; the other handlers take no
 * lock here. Faults, uploaded files and logged requests stay on the Server between calls, so a
 * test adds them here and removes them with the matching DELETE.
 */
#include "common.h"

// Admin routes under /_sandbox/: reset, seed, clock, faults, files, request log.

namespace tuvora_sandbox {

// ---------------------------------------------------------------- admin

void Server::admin_routes() {
  using httplib::Request;
  using httplib::Response;
  http_->Post("/_sandbox/reset", [this](const Request&, Response& res) {
    reset();
    send_json(res, Json{{"ok", true}});
  });
  http_->Post("/_sandbox/seed", [this](const Request& req, Response& res) {
    // Without a name parameter the seed is "demo"; a name that seed() rejects gives 400 with that
    // name as the message.
    const std::string name = req.has_param("name") ? req.get_param_value("name") : "demo";
    if (!seed(name)) return send_errors(res, 400, "unknown_seed", name);
    send_json(res, Json{{"ok", true}, {"seed", name}});
  });
  http_->Get("/_sandbox/clock", [this](const Request&, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Both the shifted time and the raw offset are returned, so a test can check either.
    send_json(res, Json{{"now", api_time(store_.now())}, {"offset", store_.clock_offset}});
  });
  // advance=SECONDS moves the clock; set=YYYY-MM-DDTHH:MM:SS puts it at that time.
  http_->Post("/_sandbox/clock", [this](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      // Both parameters may come in one request. Advance is applied first, and set then adds the
      // gap between its time and store_.now(), so set is measured from the clock as advance has
      // already moved it.
      if (req.has_param("advance"))
        store_.clock_offset += std::stoll(req.get_param_value("advance"));
      if (req.has_param("set")) {
        auto t = parse_api_time(req.get_param_value("set"));
        // An empty optional from parse_api_time becomes an exception, so a single catch handles
        // both kinds of bad input.
        if (!t) throw std::invalid_argument("set");
        store_.clock_offset += *t - store_.now();
      }
    } catch (...) {
      return send_errors(res, 400, "bad_request", "advance=SECONDS or set=YYYY-MM-DDTHH:MM:SS");
    }
    send_json(res, Json{{"now", api_time(store_.now())}, {"offset", store_.clock_offset}});
  });
  // Body: {"path": "/tuvora/api/1.1/users/", "method": "GET", "delay_ms": 0, "status": 0,
  //        "truncate": false, "non_utf8": false, "times": -1, "rate": 1.0, "seed": 0,
  //        "after": false, "retry_after": -1}
  // "rate" hits that share of the matching requests at random from "seed"; "after" lets
  // the request do its work and then closes the connection without an answer.
  http_->Post("/_sandbox/faults", [this](const Request& req, Response& res) {
    Fault f;
    try {
      // Only "path" is required. j.at throws when it is missing, as parse does on a body that is
      // not JSON, and e.what() becomes the 400 message. Every other key keeps the default given
      // here.
      const auto j = nlohmann::json::parse(req.body);
      f.path_prefix = j.at("path").get<std::string>();
      f.query_contains = j.value("query", "");
      f.method = j.value("method", "");
      f.delay_ms = j.value("delay_ms", 0);
      f.status = j.value("status", 0);
      f.retry_after = j.value("retry_after", -1);
      f.truncate = j.value("truncate", false);
      f.non_utf8 = j.value("non_utf8", false);
      f.times = j.value("times", -1);
      f.rate = j.value("rate", 1.0);
      f.seed = j.value("seed", 0u);
      f.by_path = j.value("by_path", false);
      f.after = j.value("after", false);
      // Written in negated form so that a NaN rate fails too, since every comparison with NaN is
      // false.
      if (!(f.rate >= 0 && f.rate <= 1)) throw std::invalid_argument("rate: 0 ... 1");
    } catch (const std::exception& e) {
      return send_errors(res, 400, "bad_request", e.what());
    }
    add_fault(f);
    send_json(res, Json{{"ok", true}});
  });
  http_->Delete("/_sandbox/faults", [this](const Request&, Response& res) {
    clear_faults();
    send_json(res, Json{{"ok", true}});
  });
  // PUT /_sandbox/files?path=/maker/versio.txt with the bytes as the body.
  http_->Put("/_sandbox/files", [this](const Request& req, Response& res) {
    // get_param_value gives an empty string when path is absent, so a missing path and one without
    // a leading '/' both get the same 400.
    const std::string path = req.get_param_value("path");
    if (path.empty() || path[0] != '/') return send_errors(res, 400, "bad_request", "path=/...");
    // The type is stored with the file; without a Content-Type header the bytes are kept as a
    // generic binary type.
    const std::string type = req.has_header("Content-Type") ? req.get_header_value("Content-Type")
                                                            : "application/octet-stream";
    put_file(path, req.body, type);
    send_json(res, Json{{"ok", true}});
  });
  http_->Get("/_sandbox/requests", [this](const Request&, Response& res) {
    Json list = Json::array();
    for (const LoggedRequest& r : requests()) {
      Json headers = Json::object();
      // A header name that appears more than once keeps only the last value iterated, because each
      // assignment overwrites the one before.
      for (const auto& [k, v] : r.headers) headers[k] = v;
      list.push_back(Json{{"method", r.method},
                          {"path", r.path},
                          {"query", r.query},
                          {"headers", headers},
                          {"body", r.body},
                          {"duration_ms", r.duration_ms},
                          {"dropped", r.dropped}});
    }
    send_json(res, list);
  });
  http_->Delete("/_sandbox/requests", [this](const Request&, Response& res) {
    clear_requests();
    send_json(res, Json{{"ok", true}});
  });
}

}  // namespace tuvora_sandbox
