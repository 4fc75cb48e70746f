#pragma once
// The benchmarks' network mode: the sandbox serves https with its own certificate behind a
// relay that holds every chunk latency_ms in each direction, so every request costs a round
// trip of twice that, as across the internet. The floor of a run is what no client can
// beat on such a link: one round trip per request plus the sandbox's own handling.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/deployment.h"
#include "server.h"
#include "tls.h"
#include "util/text.h"

namespace bench_network {

constexpr int latency_ms = 20;

struct Sandbox {
  std::unique_ptr<tuvora_sandbox::Server> server;
  std::string ca_file;  // empty for plain http
  ~Sandbox() {
    if (server) server->stop();
    std::error_code ec;
    if (!ca_file.empty()) std::filesystem::remove(ca_file, ec);
  }
  // The deployment lines that point the program at it.
  Deployment deployment() const {
    Deployment d;
    d.api_base = server->api_base();
    d.www_base = server->www_base();
    d.maker_base = server->maker_base();
    d.tuvorakuva_base = server->origin() + tuvora_sandbox::tuvorakuva_path;
    d.ca_file = path_from_os(ca_file);
    // VORKALO_READS_IN_FLIGHT as the program takes it.
    d.reads_in_flight = Deployment::from_environment().reads_in_flight;
    return d;
  }
};

// In process on a free port; over the emulated link when network is set. Null when it
// does not start.
inline std::unique_ptr<Sandbox> start(bool network) {
  auto s = std::make_unique<Sandbox>();
  if (network) {
    const tuvora_sandbox::TlsIdentity id = tuvora_sandbox::make_tls_identity();
    if (!id.ok()) return nullptr;
    s->ca_file = (std::filesystem::temp_directory_path() /
                  ("vorkalo-bench-ca-" + std::to_string(::getpid()) + ".pem"))
                     .string();
    std::ofstream(s->ca_file, std::ios::binary) << id.ca_pem;
    s->server = std::make_unique<tuvora_sandbox::Server>(id);
    s->server->set_latency(latency_ms);
  } else {
    s->server = std::make_unique<tuvora_sandbox::Server>();
  }
  if (s->server->start(0) == 0) return nullptr;
  return s;
}

struct Floor {
  int requests = 0;
  int connections = 0;     // distinct client ports: each one paid for its own handshakes
  double handling_ms = 0;  // the sandbox's own time over all requests
  double floor_ms = 0;     // (requests x round trip + handling) / reads in flight
};

inline Floor floor_of(const std::vector<tuvora_sandbox::LoggedRequest>& log, bool network,
                      int in_flight = 1) {
  Floor f;
  std::set<int> ports;
  for (const auto& r : log) {
    ++f.requests;
    f.handling_ms += r.duration_ms;
    ports.insert(r.remote_port);
  }
  f.connections = static_cast<int>(ports.size());
  f.floor_ms =
      (f.handling_ms + (network ? f.requests * 2.0 * latency_ms : 0.0)) / std::max(in_flight, 1);
  return f;
}

}  // namespace bench_network
