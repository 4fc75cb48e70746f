// tuvora-sandbox: the stand-in marketplace for the demo and for trying the program by hand.
//   tuvora-sandbox [--port N] [--seed demo|bulk|empty|sales-bench]
// Prints the NAME=value lines that point Vorkalo at it, then serves until stopped.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "server.h"

namespace {
volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }
}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string seed = "demo";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = argv[++i];
    } else {
      std::fprintf(stderr, "usage: tuvora-sandbox [--port N] [--seed demo|bulk|empty|sales-bench]\n");
      return 2;
    }
  }
  tuvora_sandbox::Server server;
  if (!server.seed(seed)) {
    std::fprintf(stderr, "tuvora-sandbox: unknown seed %s\n", seed.c_str());
    return 2;
  }
  if (server.start(port) == 0) {
    std::fprintf(stderr, "tuvora-sandbox: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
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
  return 0;
}
