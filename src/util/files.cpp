/*
 * Wraps the POSIX file calls the core needs, converting each path to the operating system's form
 * first. Existence, stamp and ownership checks use stat or lstat. Reads loop until end of file,
 * growing the buffer; writes go to a temporary file named with the process id, are synced, renamed
 * over the target, and the folder is synced after. The path helpers at the end work on the text
 * alone and accept both slash kinds.
 */
#include "util/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "util/text.h"

namespace {
std::string os(std::string_view path) { return path_to_os(path); }
}  // namespace

bool file_exists(std::string_view path) {
  struct stat st {};
  return !path.empty() && ::stat(os(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string file_stamp(std::string_view path) {
  struct stat st {};
  if (path.empty() || ::stat(os(path).c_str(), &st) != 0) return {};
  // The stamp reads as "size:seconds.nanoseconds" of the modification time.
  return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

bool folder_exists(std::string_view path) {
  struct stat st {};
  return !path.empty() && ::stat(os(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool create_folder(std::string_view path) {
  if (path.empty()) return false;
  if (::mkdir(os(path).c_str(), 0755) == 0) return true;
  // A failing mkdir still succeeds when the path already exists as a folder, not as a file.
  return errno == EEXIST && folder_exists(path);
}

bool own_private_folder(std::string_view path) {
  if (path.empty()) return false;
  const std::string p = os(path);
  if (::mkdir(p.c_str(), 0700) == 0) return true;
  struct stat st {};
  // lstat does not follow a link, so a link to a folder fails the S_ISDIR test.
  if (errno != EEXIST || ::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != ::geteuid())
    return false;
  // The group and other bits must be clear; if any is set, chmod closes the folder to 0700.
  return (st.st_mode & 077) == 0 || ::chmod(p.c_str(), 0700) == 0;
}

bool owned_by_user(std::string_view path) {
  struct stat st {};
  return !path.empty() && ::lstat(os(path).c_str(), &st) == 0 && st.st_uid == ::geteuid();
}

bool delete_file(std::string_view path) { return ::unlink(os(path).c_str()) == 0; }

bool rename_file(std::string_view from, std::string_view to) {
  return std::rename(os(from).c_str(), os(to).c_str()) == 0;
}

bool file_inside_folder(std::string_view file, std::string_view folder) {
  auto real = [](std::string_view path) {
    std::string out;
    if (char* r = ::realpath(os(path).c_str(), nullptr)) {
      out = r;
      std::free(r);
    }
    return out;
  };
  const std::string f = real(file), d = real(folder);
  // Both paths are resolved first; the character after the folder's prefix must be a separator, so
  // folder /a/b does not contain /a/bc, and at least one character must follow it.
  return !f.empty() && !d.empty() && f.size() > d.size() + 1 && f.compare(0, d.size(), d) == 0 &&
         f[d.size()] == '/';
}

namespace {
// After a rename the folder's entry is made durable too: without it a power cut can bring
// the old file back.
void sync_folder_of(const std::string& os_target) {
  const auto slash = os_target.find_last_of('/');
  // The folder keeps its trailing slash; a bare file name syncs the current folder.
  const std::string folder = slash == std::string::npos ? "." : os_target.substr(0, slash + 1);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

bool read_file(std::string_view path, std::string& bytes) {
  // Sized reads: the file's size as the first guess, then on until the end, so a file that
  // grows meanwhile or reports no size (a pipe, /proc) is still read whole.
  const int fd = ::open(os(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::size_t size =
      ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  std::string out;
  // One byte beyond the reported size lets the read at the end return 0 without first growing the
  // buffer; a size of 0 starts with one byte and grows by doubling plus 4096.
  out.resize(size + 1);
  std::size_t at = 0;
  bool ok = true;
  for (;;) {
    if (at == out.size()) out.resize(out.size() * 2 + 4096);
    const ssize_t n = ::read(fd, out.data() + at, out.size() - at);
    if (n > 0) {
      at += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  if (!ok) return false;
  out.resize(at);
  bytes = std::move(out);
  return true;
}

bool write_file_atomic(std::string_view path, std::string_view bytes) {
  const std::string target = os(path);
  // The process id in the temporary name keeps two running programs from writing the same
  // temporary file.
  const std::string temp = target + ".tmp" + std::to_string(::getpid());
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Each step runs even after an earlier one failed, so the file is always closed; fsync puts the
  // contents on disk before the rename shows them under the target name.
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(::fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  if (ok) sync_folder_of(target);
  return ok;
}

bool write_private_file_atomic(std::string_view path, std::string_view bytes) {
  const std::string target = os(path);
  const std::string temp = target + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  // The mode given to open applies only when the file is created; fchmod also sets 0600 on a
  // leftover temporary file that already existed.
  bool ok = ::fchmod(fd, 0600) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure, which ends the loop.
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  if (ok) sync_folder_of(target);
  return ok;
}

std::string folder_of(std::string_view path) {
  auto pos = path.find_last_of("/\\");
  return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string file_name_of(std::string_view path) {
  auto pos = path.find_last_of("/\\");
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string change_file_ext(std::string_view path, std::string_view ext) {
  auto slash = path.find_last_of("/\\");
  auto dot = path.find_last_of('.');
  // The dot counts only in the file part: "a.b/c" gets the extension appended, "x.txt" with ".csv"
  // becomes "x.csv".
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
    return std::string(path.substr(0, dot)) + std::string(ext);
  return std::string(path) + std::string(ext);
}

std::string executable_path() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink does not terminate the text, so its returned length bounds it.
  if (n <= 0) return {};
  return path_from_os(std::string_view(buf, static_cast<std::size_t>(n)));
}
