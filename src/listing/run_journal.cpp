#include "listing/run_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

#include "listing/listing_row.h"
#include "util/files.h"
#include "util/text.h"

namespace {
const char* const journal_name = "ilmoitusajo.loki";
// The relisting window's own file of earlier versions; its entries are taken over.
const char* const old_relist_name = "uudelleenilmoitus.kesken";

bool all_digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (true) {
    const std::size_t tab = line.find('\t', at);
    fields.push_back(unescape(line.substr(at, tab == std::string::npos ? tab : tab - at)));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  return fields;
}

// Each record ends with a check of its own text, so a record cut short anywhere (the power
// went during the write) is never read as another, shorter one.
std::string check_of(const std::string& body) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : body) hash = (hash ^ c) * 16777619u;
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

std::string record(const std::vector<std::string>& fields) {
  std::string body;
  for (const std::string& f : fields) body += (body.empty() ? "" : "\t") + escape(f);
  return body + "\t" + check_of(body) + "\n";
}

// Complete lines of the file; a last line without its line end was cut short and is left
// out.
std::vector<std::string> complete_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

struct Parsed {
  std::vector<JournalEntry> all;              // every created record, oldest first
  std::vector<std::vector<std::string>> raw;  // the lines as read, for rewriting
};

Parsed parse(const std::string& text) {
  Parsed p;
  for (const std::string& line : complete_lines(text)) {
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string::npos || line.substr(tab + 1) != check_of(line.substr(0, tab))) continue;
    const std::vector<std::string> f = split_tabs(line.substr(0, tab));
    if (f[0] == "C" && f.size() == 7 && all_digits(f[6]) && (f[5].empty() || all_digits(f[5]))) {
      JournalEntry e;
      e.list_file = f[1];
      e.kohde = f[2];
      e.identity = f[3];
      e.title = f[4];
      e.previous_id = f[5];
      e.new_id = f[6];
      p.all.push_back(e);
      p.raw.push_back(f);
    } else if (f[0] == "K" && f.size() == 2 && all_digits(f[1])) {
      for (JournalEntry& e : p.all)
        if (e.new_id == f[1]) e.confirmed = true;
      p.raw.push_back(f);
    }
  }
  return p;
}

// The entry that stands for each id now: an entry replaced by a later create of the same
// row passes its ids on to the later one.
struct Chains {
  std::vector<JournalEntry> heads;
  std::map<std::string, std::size_t> head_of;  // any id of a chain -> index in heads
};

Chains chains_of(const std::vector<JournalEntry>& all) {
  Chains c;
  std::map<std::string, std::size_t> entry_of;  // new id -> index in all
  std::vector<int> next(all.size(), -1);
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (!all[k].previous_id.empty()) {
      const auto prev = entry_of.find(all[k].previous_id);
      if (prev != entry_of.end()) next[prev->second] = static_cast<int>(k);
    }
    entry_of[all[k].new_id] = k;
  }
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (next[k] != -1) continue;
    const std::size_t h = c.heads.size();
    c.heads.push_back(all[k]);
    // Every id of the chain, and the id it first replaced (which no record may hold).
    std::size_t at = k;
    while (true) {
      c.head_of[all[at].new_id] = h;
      if (!all[at].previous_id.empty()) c.head_of.emplace(all[at].previous_id, h);
      int back = -1;
      for (std::size_t j = 0; j < at; ++j)
        if (next[j] == static_cast<int>(at)) back = static_cast<int>(j);
      if (back < 0) break;
      at = static_cast<std::size_t>(back);
    }
  }
  return c;
}

std::string read_text(const std::string& file) {
  std::string text;
  if (file_exists(file)) read_file(file, text);
  return text;
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(path_to_os(folder).c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The journal file opened and locked against another process writing it at the same time
// (the program and the command-line tool on one data folder). A file renamed over while
// waiting for the lock is opened again.
class LockedFile {
 public:
  explicit LockedFile(const std::string& file) {
    const std::string os_name = path_to_os(file);
    for (int attempt = 0; attempt < 5; ++attempt) {
      fd_ = ::open(os_name.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
      if (fd_ < 0) return;
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
      struct stat open_st {
      }, path_st{};
      if (::fstat(fd_, &open_st) == 0 && ::stat(os_name.c_str(), &path_st) == 0 &&
          open_st.st_ino == path_st.st_ino && open_st.st_dev == path_st.st_dev) {
        created_ = open_st.st_size == 0;
        return;
      }
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~LockedFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  int fd() const { return fd_; }
  bool created() const { return created_; }
  // The last record lacks its line end: the next one starts on a line of its own.
  bool ends_cut_short() const {
    struct stat st {};
    char last = '\n';
    if (::fstat(fd_, &st) != 0 || st.st_size == 0) return false;
    return ::pread(fd_, &last, 1, st.st_size - 1) == 1 && last != '\n';
  }

 private:
  int fd_ = -1;
  bool created_ = false;
};

std::string cut_title(const std::string& title) {
  std::string t = title.substr(0, 60);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

std::string number_text(std::string text) {
  if (const auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  return text;
}
}  // namespace

RunJournal::RunJournal(std::string data_folder)
    : data_folder_(std::move(data_folder)), file_(data_folder_ + journal_name) {}

std::string RunJournal::identity_of(const Grid& g, int r) {
  // The cells as any list file gives them back: line breaks (lost in CSV), decimal commas,
  // prices the sale method drops, and picture folders do not count.
  const std::string& tyyli = g.cell(col::Tyyli, r);
  std::string description;
  for (char c : g.cell(col::Kuvaus, r))
    if (c != '\r' && c != '\n') description += c;
  std::string pictures;
  for (const std::string& slot : split_slots(g.cell(col::Image, r)))
    pictures += file_name_of(slot) + ";";
  const std::string parts[] = {
      cut_title(g.cell(col::Title, r)),
      g.cell(col::OsastonId, r),
      description,
      tyyli,
      pictures,
      tyyli == "3" ? std::string() : number_text(g.cell(col::Lahtohinta, r)),
      tyyli == "1" ? std::string() : number_text(g.cell(col::OstaHeti, r)),
      g.cell(col::Postinumero, r)};
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const std::string& part : parts) {
    for (unsigned char c : part) hash = (hash ^ c) * 1099511628211ull;
    hash = (hash ^ 0x1f) * 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

bool RunJournal::append(const std::string& line) const {
  import_old_relist_file();
  LockedFile f(file_);
  if (f.fd() < 0) return false;
  if (!write_all(f.fd(), f.ends_cut_short() ? "\n" + line : line) || ::fsync(f.fd()) != 0)
    return false;
  if (f.created()) sync_folder(data_folder_);
  return true;
}

bool RunJournal::writable() const {
  import_old_relist_file();
  LockedFile f(file_);
  return f.fd() >= 0;
}

bool RunJournal::created(const Grid& g, int r, const std::string& list_file,
                         const std::string& previous_id, const std::string& new_id) {
  if (!all_digits(new_id)) return false;
  return append(
      record({"C", list_file, g.cell(col::Kohde, r), identity_of(g, r), g.cell(col::Title, r),
              all_digits(previous_id) ? previous_id : std::string(), new_id}));
}

bool RunJournal::confirmed(const std::string& new_id) {
  if (!all_digits(new_id)) return false;
  return append(record({"K", new_id}));
}

std::vector<JournalEntry> RunJournal::entries() const {
  import_old_relist_file();
  return chains_of(parse(read_text(file_)).all).heads;
}

void RunJournal::settle(const Grid& g) {
  import_old_relist_file();
  LockedFile lock(file_);
  if (lock.fd() < 0) return;
  const Parsed p = parse(read_text(file_));
  const Chains c = chains_of(p.all);
  std::set<std::size_t> settled;
  for (int r = 1; r < g.row_count(); ++r) {
    if (g.cell(col::Tila, r) != "OK") continue;
    const auto h = c.head_of.find(g.cell(col::UusiId, r));
    if (h == c.head_of.end()) continue;
    const JournalEntry& head = c.heads[h->second];
    if (head.confirmed && head.new_id == g.cell(col::UusiId, r)) settled.insert(h->second);
  }
  if (settled.empty()) return;
  std::string text;
  for (const auto& f : p.raw) {
    const std::string& id = f.back();
    const auto h = c.head_of.find(id);
    if (h != c.head_of.end() && settled.count(h->second)) continue;
    text += record(f);
  }
  if (text.empty()) {
    delete_file(file_);
    sync_folder(data_folder_);
    return;
  }
  if (write_file_atomic(file_, text)) sync_folder(data_folder_);
}

int RunJournal::restore(Grid& g, const std::string& list_file, int first_row, int last_row) const {
  const std::vector<JournalEntry> all = [this] {
    import_old_relist_file();
    return parse(read_text(file_)).all;
  }();
  if (all.empty()) return 0;
  const Chains c = chains_of(all);
  if (last_row < 0 || last_row >= g.row_count()) last_row = g.row_count() - 1;
  std::vector<bool> used(c.heads.size(), false);
  std::vector<int> owner(static_cast<std::size_t>(g.row_count()), -1);
  // Rows that hold a new id of the journal are that entry's, wherever they lie.
  for (int r = 1; r < g.row_count(); ++r) {
    const auto h = c.head_of.find(g.cell(col::UusiId, r));
    if (h == c.head_of.end() || used[h->second]) continue;
    used[h->second] = true;
    owner[static_cast<std::size_t>(r)] = static_cast<int>(h->second);
  }
  // Rows without a new id: a closed listing by its number, a new one by its cells, the
  // entries of the same list file first, then the oldest.
  for (int r = first_row; r <= last_row; ++r) {
    if (!g.cell(col::UusiId, r).empty()) continue;
    const std::string& kohde = g.cell(col::Kohde, r);
    if (kohde.empty() && g.cell(col::Title, r).empty()) continue;
    const std::string identity = kohde.empty() ? identity_of(g, r) : std::string();
    int best = -1;
    for (std::size_t k = 0; k < c.heads.size(); ++k) {
      if (used[k]) continue;
      const JournalEntry& e = c.heads[k];
      const bool match =
          !e.kohde.empty() ? e.kohde == kohde : kohde.empty() && e.identity == identity;
      if (!match) continue;
      if (best < 0 || (e.list_file == list_file &&
                       c.heads[static_cast<std::size_t>(best)].list_file != list_file))
        best = static_cast<int>(k);
    }
    if (best < 0) continue;
    used[static_cast<std::size_t>(best)] = true;
    owner[static_cast<std::size_t>(r)] = best;
  }
  int changed = 0;
  for (int r = first_row; r <= last_row; ++r) {
    const int h = owner[static_cast<std::size_t>(r)];
    if (h < 0) continue;
    const JournalEntry& e = c.heads[static_cast<std::size_t>(h)];
    const std::string state = e.confirmed ? "OK" : "Virhe!";
    if (g.cell(col::Tila, r) == state && g.cell(col::UusiId, r) == e.new_id &&
        (!e.confirmed || g.cell(col::Valitse, r).empty()))
      continue;
    g.set_cell(col::Tila, r, state);
    g.set_cell(col::UusiId, r, e.new_id);
    if (e.confirmed) g.set_cell(col::Valitse, r, "");
    ++changed;
  }
  return changed;
}

void RunJournal::import_old_relist_file() const {
  const std::string old = data_folder_ + old_relist_name;
  if (!file_exists(old)) return;
  std::string text;
  if (!read_file(old, text)) return;
  std::string lines;
  for (std::string line : complete_lines(text + "\n")) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t semi = line.find(';');
    if (semi == std::string::npos) continue;
    const std::string old_id = line.substr(0, semi), new_id = line.substr(semi + 1);
    if (all_digits(old_id) && all_digits(new_id))
      lines += record({"C", "", old_id, "", "", "", new_id});
  }
  {
    LockedFile f(file_);
    if (f.fd() < 0 || !write_all(f.fd(), f.ends_cut_short() ? "\n" + lines : lines) ||
        ::fsync(f.fd()) != 0)
      return;
  }
  delete_file(old);
  sync_folder(data_folder_);
}
