#pragma once
// A relay in front of the server that makes loopback behave like a link with a round trip:
// every chunk read from one side is written to the other latency_ms later, in order, so a
// request and its answer each take that long on the way. A new connection's first bytes
// to the server wait for one round trip more, the time the connection's own handshake takes
// on such a link. Bandwidth is not limited.
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace tuvora_sandbox {

class Relay {
 public:
  Relay();
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Listens on 127.0.0.1:port (0 = a free one) and carries every connection to
  // 127.0.0.1:target_port. Returns the port it listens on, 0 when it cannot.
  int start(int port, int target_port, int latency_ms);
  // Ends every connection and the listener.
  void stop();

 private:
  struct Link;
  void accept_loop();
  void reap(bool all);

  int listener_ = -1;
  int target_port_ = 0;
  int latency_ms_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::mutex mutex_;
  std::list<std::unique_ptr<Link>> links_;
};

}  // namespace tuvora_sandbox
