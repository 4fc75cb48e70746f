/*
 * Supports program updates. It parses the server's version answer and limits the address an update
 * may come from. It checks an Ed25519 signature over the version and content with OpenSSL, and
 * runs the downloaded program with --version to see that it reports the offered version.
 * swap_in_update then puts the new file under the executable's name and keeps the previous program
 * as ".old". restore_previous_program moves ".old" back, and confirm_update_start deletes the
 * ".kaynnistyy" marker beside the executable.
 */
#include "app/version_check.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/data_folder.h"
#include "util/files.h"
#include "util/text.h"

namespace {
std::string os_path(const std::string& path) { return path_to_os(path); }
}  // namespace

// 32 raw bytes, the length EVP_PKEY_new_raw_public_key takes for an Ed25519 public key.
const Ed25519PublicKey maker_update_key = {
    0x7d, 0x1a, 0x78, 0x87, 0x4c, 0x70, 0xea, 0x90, 0x60, 0x6a, 0xc8, 0x72, 0x8c, 0xd7, 0x60, 0xa3,
    0x16, 0xf5, 0x04, 0x32, 0x6d, 0x6e, 0x85, 0xa1, 0x93, 0x42, 0xac, 0x2f, 0xf4, 0x4f, 0x31, 0x28};

VersionAnswer read_version_answer(const std::string& answer) {
  std::string a;
  for (char c : answer)
    if (c != '\n' && c != '\r' && c != ' ') a += c;
  VersionAnswer v;
  if (a.size() < 2 || a[1] != '.') return v;
  v.ok = true;
  v.version = a.substr(0, 4);
  if (a.size() > 4 && a.back() == '/') v.base = a.substr(4);
  return v;
}

bool is_newer_version(const std::string& offered, const std::string& running) {
  // Compared as text, character by character: "2.05" > "2.04".
  return offered > running;
}

namespace {
struct Origin {
  std::string scheme, host_port;
};
Origin origin_of(const std::string& address) {
  Origin o;
  const auto colon = address.find("://");
  if (colon == std::string::npos) return o;
  o.scheme = lower_cp1252(address.substr(0, colon));
  const auto rest = colon + 3;
  const auto end = address.find_first_of("/?#", rest);
  o.host_port = lower_cp1252(address.substr(rest, end == std::string::npos ? end : end - rest));
  return o;
}
bool loopback(const std::string& host_port) {
  std::string host = host_port;
  if (!host.empty() && host[0] == '[') {
    // A '[' without ']' makes find return npos, and npos + 1 is 0, so the host becomes empty and
    // is not loopback.
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}
}  // namespace

bool acceptable_update_base(const std::string& base, const std::string& maker_base) {
  const Origin b = origin_of(base);
  // An empty host or one holding '@' is refused. Plain http is accepted only for the maker base's
  // own host and port, and only when that is a loopback address.
  if (b.host_port.empty() || b.host_port.find('@') != std::string::npos) return false;
  if (b.scheme == "https") return true;
  const Origin m = origin_of(maker_base);
  return b.scheme == "http" && m.scheme == "http" && b.host_port == m.host_port &&
         loopback(b.host_port);
}

std::string update_signed_message(const std::string& version, const std::string& content) {
  std::string message;
  message.reserve(version.size() + 1 + content.size());
  return message.append(version).append("\n").append(content);
}

bool verify_update_signature(const std::string& version, const std::string& content,
                             const std::string& signature, const Ed25519PublicKey& key) {
  // Ed25519 signatures are 64 bytes. The signed message is version + "\n" + content, so a
  // signature cannot be reused for another version.
  if (signature.size() != 64) return false;
  const std::string message = update_signed_message(version, content);
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
  if (!pkey) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 uses one-shot DigestVerify with no digest. Both objects are freed on every path after
  // pkey exists.
  bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
            EVP_DigestVerify(
                ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pkey);
  return ok;
}

bool program_reports_version(const std::string& file, const std::string& version, int timeout_ms) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return false;
  const std::string path = os_path(file);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipe ends are close-on-exec; the dup2 copy on stdout is not, so the child writes only
  // there.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("--version"), nullptr};
  // No display for it: the version switch must not need one.
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0)
      env_text.emplace_back(*e);
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return false;
  }
  std::string printed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool ended = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    // Waits in slices of at most 100 ms until the deadline. Output beyond about 4 KB is read but
    // dropped.
    if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, 100))) < 0 && errno != EINTR)
      break;
    char buf[256];
    // Without revents nothing is read, and n = -1 just loops again.
    const ssize_t n = p.revents ? ::read(out[0], buf, sizeof buf) : -1;
    if (n > 0 && printed.size() < 4096) printed.append(buf, static_cast<std::size_t>(n));
    if (n == 0) {
      ended = true;
      break;
    }
  }
  ::close(out[0]);
  int status = 0;
  // Output ended but the process may still be running, so it gets the rest of the time before it
  // is killed.
  if (!ended || ::waitpid(pid, &status, WNOHANG) == 0) {
    // Give it the rest of the time to end, then stop it.
    while (std::chrono::steady_clock::now() < deadline && ::waitpid(pid, &status, WNOHANG) == 0)
      ::usleep(10000);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return false;
    }
  }
  // Passes only on exit status 0 with the output, whitespace removed, equal to the version.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::string said;
  for (char c : printed)
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t') said += c;
  return said == version;
}

std::string update_pending_file(const std::string& executable) {
  return executable + ".kaynnistyy";
}

void confirm_update_start(const std::string& executable) {
  const std::string pending = update_pending_file(executable);
  // Deleting the marker marks the new program's start as confirmed.
  if (file_exists(pending)) delete_file(pending);
}

bool restore_previous_program(const std::string& executable) {
  return ::rename(os_path(change_file_ext(executable, ".old")).c_str(),
                  os_path(executable).c_str()) == 0;
}

bool executable_replaceable(const std::string& executable) {
  const std::string folder = folder_of(executable);
  // False for an empty folder, a system program folder, or a folder the process cannot write.
  if (folder.empty() || is_system_program_folder(folder)) return false;
  return ::access(os_path(folder).c_str(), W_OK) == 0;
}

SwapResult swap_in_update(const std::string& executable, const std::string& fresh) {
  const std::string exe = os_path(executable);
  const std::string neu = os_path(fresh);
  const std::string old = os_path(change_file_ext(executable, ".old"));
  struct stat st {};
  mode_t mode = 0755;
  // The new file gets the old file's permission bits (0755 if stat fails) plus owner execute, and
  // is synced before any name changes.
  if (::stat(exe.c_str(), &st) == 0) mode = st.st_mode & 07777;
  // The new file is complete on disk and runnable before any name changes.
  int fd = ::open(neu.c_str(), O_RDONLY);
  bool ready = fd >= 0 && ::fchmod(fd, mode | S_IXUSR) == 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!ready) {
    ::unlink(neu.c_str());
    return SwapResult::NewNotPlaced;
  }
  ::unlink(old.c_str());
  // The hard link keeps the old program as ".old" while the executable's name stays in place until
  // the rename.
  if (::link(exe.c_str(), old.c_str()) != 0) {
    ::unlink(neu.c_str());
    return SwapResult::OldNotKept;
  }
  // rename replaces the executable in one step. On failure, both the ".old" link and the new file
  // are removed, leaving the old executable.
  if (::rename(neu.c_str(), exe.c_str()) != 0) {
    ::unlink(old.c_str());
    ::unlink(neu.c_str());
    return SwapResult::NewNotPlaced;
  }
  return SwapResult::Ok;
}
