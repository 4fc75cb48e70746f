/*
 * Relays each accepted loopback connection to a second connection to the target port, with four
 * threads per connection: a reader and a writer for each direction, joined by a Pipe. Readers
 * stamp each received chunk with the time it is due and queue it. Writers sleep until the front
 * chunk is due, so bytes leave in order after the set delay. The accept thread polls with a short
 * timeout so it notices stopping_, and on idle polls it frees links whose four threads have all
 * returned. stop() joins that thread first, then ends every remaining link and closes the
 * listener.
 */
#include "relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace tuvora_sandbox {
namespace {
using Clock = std::chrono::steady_clock;

// Turns off Nagle's algorithm so a small chunk goes out as soon as its writer releases it, leaving
// the stamped latency as the only delay.
void no_delay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Loops because send may take only part of the buffer. MSG_NOSIGNAL turns a closed peer into a
// failed return instead of SIGPIPE. Returns false on the first zero or negative result.
bool send_all(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

// One direction of a connection: a reader stamps each chunk with the moment it may go on,
// a writer sends it then. An empty chunk stands for the end of the stream.
struct Pipe {
  int from = -1, to = -1;
  Clock::duration latency{};
  Clock::time_point not_before{};  // nothing goes on earlier (the handshake's round trip)
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::pair<Clock::time_point, std::string>> chunks;
  bool stop = false;

  void read_loop() {
    char buffer[65536];
    for (;;) {
      const ssize_t n = recv(from, buffer, sizeof buffer, 0);
      // Due is the arrival time plus the latency, but never earlier than not_before. Since now
      // only grows and not_before is fixed, due times in the queue never decrease, so the FIFO
      // writer keeps the order. Example with latency 50 ms: on the upstream pipe, a chunk read 10
      // ms after accept is due at accepted + 150 ms.
      const Clock::time_point due = std::max(Clock::now() + latency, not_before);
      std::lock_guard<std::mutex> lock(m);
      chunks.emplace_back(due,
                          n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string());
      cv.notify_all();
      if (n <= 0) return;
    }
  }

  void write_loop() {
    for (;;) {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return stop || !chunks.empty(); });
      if (stop) return;
      const Clock::time_point due = chunks.front().first;
      // wait_until returns the predicate's value, so true means end() set stop while waiting; any
      // chunks still queued are dropped.
      if (cv.wait_until(lock, due, [&] { return stop; })) return;
      std::string bytes = std::move(chunks.front().second);
      chunks.pop_front();
      lock.unlock();
      if (bytes.empty()) {
        shutdown(to, SHUT_WR);  // the end goes on as the stream's end
        return;
      }
      if (!send_all(to, bytes)) {
        // The receiving side is gone: so is the connection.
        shutdown(from, SHUT_RDWR);
        shutdown(to, SHUT_RDWR);
        return;
      }
    }
  }
};

struct Relay::Link {
  int client = -1, server = -1;
  Pipe up, down;
  std::thread threads[4];
  // Counts loops that have returned; reap treats the link as done when this reaches 4.
  std::atomic<int> finished{0};

  void start() {
    // Wraps each loop so finished is raised only after that loop has returned.
    auto run = [this](auto f) {
      return std::thread([this, f] {
        f();
        ++finished;
      });
    };
    threads[0] = run([this] { up.read_loop(); });
    threads[1] = run([this] { up.write_loop(); });
    threads[2] = run([this] { down.read_loop(); });
    threads[3] = run([this] { down.write_loop(); });
  }
  // Shutting both sockets down wakes readers blocked in recv, which then queue their end and
  // return. Setting stop wakes writers waiting on either pipe.
  void end() {
    shutdown(client, SHUT_RDWR);
    shutdown(server, SHUT_RDWR);
    for (Pipe* p : {&up, &down}) {
      std::lock_guard<std::mutex> lock(p->m);
      p->stop = true;
      p->cv.notify_all();
    }
  }
  // Threads are joined before the sockets are closed, so no thread uses a descriptor after it is
  // closed. end() must run first, or a join can wait as long as a peer keeps its connection open.
  ~Link() {
    for (std::thread& t : threads)
      if (t.joinable()) t.join();
    if (client >= 0) close(client);
    if (server >= 0) close(server);
  }
};

Relay::Relay() = default;
Relay::~Relay() { stop(); }

int Relay::start(int port, int target_port, int latency_ms) {
  target_port_ = target_port;
  latency_ms_ = latency_ms;
  // With port 0 the kernel picks a port, and getsockname reads the one actually bound, which is
  // returned. Any failure closes the socket and returns 0 without starting the accept thread.
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return 0;
  int one = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  socklen_t n = sizeof a;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      listen(listener_, 128) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    close(listener_);
    listener_ = -1;
    return 0;
  }
  stopping_ = false;
  acceptor_ = std::thread([this] { accept_loop(); });
  return ntohs(a.sin_port);
}

void Relay::accept_loop() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    // The 100 ms timeout bounds how long stop() waits for this thread. Each idle or failed poll
    // also frees finished links.
    if (poll(&p, 1, 100) <= 0) {
      reap(false);
      continue;
    }
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Taken before connect, so the upstream hold is measured from the accept.
    const Clock::time_point accepted = Clock::now();
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(target_port_));
    // If the target cannot be reached, the client socket is closed at once, so the client sees its
    // connection end.
    if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      if (server >= 0) close(server);
      close(client);
      continue;
    }
    no_delay(client);
    no_delay(server);
    auto link = std::make_unique<Link>();
    link->client = client;
    link->server = server;
    const auto latency = std::chrono::milliseconds(latency_ms_);
    link->up.from = client;
    link->up.to = server;
    link->up.latency = latency;
    // On a real link the client sends its first byte only after the connection's own
    // handshake took a round trip; here connect() returned at once.
    link->up.not_before = accepted + 3 * latency;
    link->down.from = server;
    link->down.to = client;
    link->down.latency = latency;
    link->start();
    std::lock_guard<std::mutex> lock(mutex_);
    links_.push_back(std::move(link));
  }
}

void Relay::reap(bool all) {
  std::list<std::unique_ptr<Link>> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = links_.begin(); it != links_.end();) {
      // Links are moved out under mutex_ but ended and destroyed after the lock is released, so
      // joining their threads does not hold it.
      if (all || (*it)->finished == 4) {
        done.push_back(std::move(*it));
        it = links_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& link : done) link->end();
  done.clear();  // joins the threads and closes the sockets
}

void Relay::stop() {
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  // The acceptor is joined first, so no link can be added while all links are reaped.
  reap(true);
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
}

}  // namespace tuvora_sandbox
