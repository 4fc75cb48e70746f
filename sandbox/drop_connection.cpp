#include "drop_connection.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

namespace tuvora_sandbox {
namespace {
int port_of(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  return -1;
}

// The socket of that connection among this process's files, -1 when there is none: the
// server library keeps its sockets to itself.
int find_socket(int local_port, int remote_port) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int found = -1;
  while (dirent* e = readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || fd == dirfd(dir)) continue;
    struct stat st {};
    if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    sockaddr_storage local{}, peer{};
    socklen_t n = sizeof local, m = sizeof peer;
    if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &n) != 0) continue;
    if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &m) != 0) continue;
    if (port_of(local) != local_port || port_of(peer) != remote_port) continue;
    found = static_cast<int>(fd);
    break;
  }
  closedir(dir);
  return found;
}
}  // namespace

bool drop_connection(int local_port, int remote_port) {
  const int fd = find_socket(local_port, remote_port);
  if (fd < 0) return false;
  // Both ways shut: the server's own answer write then fails instead of reaching the peer.
  shutdown(fd, SHUT_RDWR);
  return true;
}

bool close_gracefully(int local_port, int remote_port) {
  const int fd = find_socket(local_port, remote_port);
  if (fd < 0) return false;
  shutdown(fd, SHUT_WR);
  using clock = std::chrono::steady_clock;
  const auto until = clock::now() + std::chrono::seconds(1);
  char sink[16384];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t n = recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n <= 0) break;  // the peer closed (or the connection failed)
  }
  // The server library's next read sees the end and closes the socket.
  shutdown(fd, SHUT_RD);
  return true;
}

}  // namespace tuvora_sandbox
