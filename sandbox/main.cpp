// tuvora-sandbox: the stand-in marketplace for the demo and for trying the program by hand.
//   tuvora-sandbox [--port N] [--seed demo|bulk|empty|sales-bench] [--tls] [--latency-ms N]
// Prints the NAME=value lines that point Vorkalo at it, then serves until stopped.
// --tls serves https with a certificate made at start; VORKALO_CA_FILE names the file of the
// authority that signed it (removed when the sandbox stops). --latency-ms N puts a relay in
// front that holds every chunk N ms in each direction. --max-connections N answers 503 beyond
// N requests at once, --rate-limit R 429 beyond R requests a second (both with Retry-After).
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "server.h"
#include "tls.h"

namespace {
volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }
}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  int latency_ms = 0;
  bool tls = false;
  std::string seed = "demo";
  int max_connections = 0, rate_limit = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = argv[++i];
    } else if (std::strcmp(argv[i], "--tls") == 0) {
      tls = true;
    } else if (std::strcmp(argv[i], "--latency-ms") == 0 && i + 1 < argc &&
               std::atoi(argv[i + 1]) >= 0) {
      latency_ms = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--max-connections") == 0 && i + 1 < argc) {
      max_connections = std::max(std::atoi(argv[++i]), 0);
    } else if (std::strcmp(argv[i], "--rate-limit") == 0 && i + 1 < argc) {
      rate_limit = std::max(std::atoi(argv[++i]), 0);
    } else {
      std::fprintf(stderr,
                   "usage: tuvora-sandbox [--port N] [--seed demo|bulk|empty|sales-bench] [--tls] "
                   "[--latency-ms N] [--max-connections N] [--rate-limit R]\n");
      return 2;
    }
  }
  std::string ca_file;
  std::unique_ptr<tuvora_sandbox::Server> owned;
  if (tls) {
    const tuvora_sandbox::TlsIdentity identity = tuvora_sandbox::make_tls_identity();
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/tuvora-sandbox-ca-XXXXXX.pem";
    const int fd = identity.ok() ? mkstemps(name.data(), 4) : -1;
    const bool written = fd >= 0 && write(fd, identity.ca_pem.data(), identity.ca_pem.size()) ==
                                        static_cast<ssize_t>(identity.ca_pem.size());
    if (fd >= 0) close(fd);
    if (!written) {
      if (fd >= 0) unlink(name.c_str());
      std::fprintf(stderr, "tuvora-sandbox: cannot make the certificate\n");
      return 1;
    }
    ca_file = name;
    owned = std::make_unique<tuvora_sandbox::Server>(identity);
  } else {
    owned = std::make_unique<tuvora_sandbox::Server>();
  }
  tuvora_sandbox::Server& server = *owned;
  server.set_latency(latency_ms);
  server.set_max_connections(max_connections);
  server.set_rate_limit(rate_limit);
  auto remove_ca = [&] {
    if (!ca_file.empty()) unlink(ca_file.c_str());
  };
  if (!server.seed(seed)) {
    remove_ca();
    std::fprintf(stderr, "tuvora-sandbox: unknown seed %s\n", seed.c_str());
    return 2;
  }
  if (server.start(port) == 0) {
    remove_ca();
    std::fprintf(stderr, "tuvora-sandbox: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  // Before the others: a caller may take the last line as the sign that all are there.
  if (!ca_file.empty()) std::printf("VORKALO_CA_FILE=%s\n", ca_file.c_str());
  for (const auto& [name, value] : server.deployment())
    std::printf("%s=%s\n", name.c_str(), value.c_str());
  std::fflush(stdout);
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  while (!stop_requested) {
    struct timespec t {
      0, 100 * 1000 * 1000
    };
    nanosleep(&t, nullptr);
  }
  server.stop();
  remove_ca();
  return 0;
}
