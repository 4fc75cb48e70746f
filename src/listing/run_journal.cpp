#include "listing/run_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string_view>

#include "listing/listing_row.h"
#include "util/files.h"
#include "util/platform.h"
#include "util/text.h"

const char* const another_run_message =
    "Toinen ilmoitusajo on k\xe4ynniss\xe4. Odota, ett\xe4 se p\xe4\xe4ttyy, ja yrit\xe4 sitten "
    "uudelleen.";

namespace {
const char* const journal_name = "ilmoitusajo.loki";
const char* const lock_name = "ilmoitusajo.lukko";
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

void split_tabs(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  std::size_t at = 0;
  while (true) {
    const std::size_t tab = line.find('\t', at);
    const std::string_view field = line.substr(at, tab == std::string_view::npos ? tab : tab - at);
    fields.push_back(field.find('\\') == std::string_view::npos ? std::string(field)
                                                                : unescape(std::string(field)));
    if (tab == std::string_view::npos) break;
    at = tab + 1;
  }
}

// Each record ends with a check of its own text, so a record cut short anywhere (the power
// went during the write) is never read as another, shorter one.
std::uint32_t fnv(std::string_view body);
std::string check_of(const std::string& body) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", fnv(body));
  return text;
}

std::uint32_t fnv(std::string_view body) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : body) hash = (hash ^ c) * 16777619u;
  return hash;
}

// The line's check as check_of writes it, read without making the text.
bool check_matches(std::string_view body, std::string_view check) {
  if (check.size() != 8) return false;
  std::uint32_t value = 0;
  for (char c : check) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value == fnv(body);
}

std::string record(const std::vector<std::string>& fields) {
  std::string body;
  for (const std::string& f : fields) body += (body.empty() ? "" : "\t") + escape(f);
  return body + "\t" + check_of(body) + "\n";
}

std::string n_record(const JournalEntry& e) {
  // An earlier version's digest keeps its mark, so it is still compared as such.
  return record({"N", e.run, std::to_string(e.time), e.list_file, e.list_key, std::to_string(e.row),
                 e.kohde, (e.legacy ? "v1:" : "") + e.identity, e.title, e.previous_id, e.new_id,
                 e.relisting ? "1" : "0"});
}

bool number_field(const std::string& text) { return text.empty() || all_digits(text); }

// Reads the complete lines of `text` into p; the last line without its line end was cut
// short and is left for a later read.
void parse_into(RunJournal::Parsed& p, const std::string& text) {
  std::size_t at = 0;
  std::vector<std::string> f;
  while (true) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string_view::npos ||
        !check_matches(line.substr(0, tab), line.substr(tab + 1))) {
      p.damaged = true;
      continue;
    }
    split_tabs(line.substr(0, tab), f);
    JournalEntry e;
    if (f[0] == "N" && f.size() == 12 && all_digits(f[2]) && all_digits(f[5]) &&
        all_digits(f[10]) && number_field(f[9])) {
      e.run = f[1];
      e.time = std::strtoll(f[2].c_str(), nullptr, 10);
      e.list_file = f[3];
      e.list_key = f[4];
      e.row = std::atoi(f[5].c_str());
      e.kohde = f[6];
      e.identity = f[7];
      e.title = f[8];
      e.previous_id = f[9];
      e.new_id = f[10];
      e.relisting = f[11] == "1";
      if (e.identity.rfind("v1:", 0) == 0) {
        e.identity.erase(0, 3);
        e.legacy = true;
      }
    } else if (f[0] == "C" && f.size() == 7 && all_digits(f[6]) && number_field(f[5])) {
      // An earlier version's record: no run, no time, a digest of fewer cells.
      e.list_file = f[1];
      e.kohde = f[2];
      e.identity = f[3];
      e.title = f[4];
      e.previous_id = f[5];
      e.new_id = f[6];
      e.relisting = !e.kohde.empty();
      e.legacy = true;
      e.run = "v1:" + e.list_file;
      p.legacy = true;  // to be rewritten with a time
    } else if (f[0] == "K" && f.size() == 2 && all_digits(f[1])) {
      const auto at_id = p.by_id.find(f[1]);
      if (at_id != p.by_id.end()) p.all[at_id->second].confirmed = true;
      continue;
    } else if (f[0] == "E" && f.size() == 2 && !f[1].empty()) {
      p.ended.push_back(f[1]);
      continue;
    } else {
      p.damaged = true;
      continue;
    }
    p.by_id[e.new_id] = p.all.size();
    p.all.push_back(std::move(e));
  }
  p.offset += at;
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
      if (fd_ < 0) {
        error_ = errno;
        return;
      }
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
  int error() const { return error_; }
  bool created() const { return created_; }
  // A record cut short at the end (the power went during its write) was never acted on:
  // it goes, so that only the last line of the file can ever be short.
  bool drop_cut_short_end() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_size == 0) return true;
    off_t end = st.st_size;
    char c = 0;
    while (end > 0 && ::pread(fd_, &c, 1, end - 1) == 1 && c != '\n') --end;
    return end == st.st_size || ::ftruncate(fd_, end) == 0;
  }

 private:
  int fd_ = -1;
  int error_ = 0;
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

std::string digest(const std::vector<std::string>& parts) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (const std::string& part : parts) {
    for (unsigned char c : part) hash = (hash ^ c) * 1099511628211ull;
    hash = (hash ^ 0x1f) * 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string without_line_ends(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// The methods the marketplace gets: "1" at the positions it reads, whatever else a list
// file wrote there.
std::string flags(const std::string& cell, std::initializer_list<std::size_t> positions) {
  std::string out;
  for (std::size_t p : positions) out += cell.size() >= p && cell[p - 1] == '1' ? '1' : '0';
  return out;
}

std::string picture_names(const std::string& cell) {
  std::string names;
  for (const std::string& slot : split_slots(cell)) names += file_name_of(slot) + ";";
  return names;
}

// The digest earlier versions recorded, so their entries are still found.
std::string legacy_identity_of(const Grid& g, int r) {
  const std::string& tyyli = g.cell(col::Tyyli, r);
  return digest({cut_title(g.cell(col::Title, r)), g.cell(col::OsastonId, r),
                 without_line_ends(g.cell(col::Kuvaus, r)), tyyli,
                 picture_names(g.cell(col::Image, r)),
                 tyyli == "3" ? std::string() : number_text(g.cell(col::Lahtohinta, r)),
                 tyyli == "1" ? std::string() : number_text(g.cell(col::OstaHeti, r)),
                 g.cell(col::Postinumero, r)});
}

std::string resolved(const std::string& file) {
  if (file.empty()) return {};
  if (char* r = ::realpath(path_to_os(file).c_str(), nullptr)) {
    std::string out = path_from_os(r);
    std::free(r);
    return out;
  }
  return file;
}

std::string stat_text(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The chains of entries: an entry replaced by a later create of the same row passes its ids
// on to the later one (the head).
struct Chains {
  std::vector<std::size_t> heads;                        // indexes in all
  std::unordered_map<std::string, std::size_t> head_of;  // any id of a chain -> index in all
};

Chains chains_of(const std::vector<JournalEntry>& all) {
  Chains c;
  std::unordered_map<std::string, std::size_t> entry_of;  // new id -> index in all
  std::vector<int> next(all.size(), -1), prev(all.size(), -1);
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (!all[k].previous_id.empty()) {
      const auto p = entry_of.find(all[k].previous_id);
      if (p != entry_of.end() && next[p->second] < 0) {
        next[p->second] = static_cast<int>(k);
        prev[k] = static_cast<int>(p->second);
      }
    }
    entry_of[all[k].new_id] = k;
  }
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (next[k] != -1) continue;
    c.heads.push_back(k);
    for (int at = static_cast<int>(k); at >= 0; at = prev[static_cast<std::size_t>(at)]) {
      const JournalEntry& e = all[static_cast<std::size_t>(at)];
      c.head_of[e.new_id] = k;
      // The id it first replaced, which no record may hold.
      if (!e.previous_id.empty()) c.head_of.emplace(e.previous_id, k);
    }
  }
  return c;
}

// Process-wide holds of the run lock, by lock file: the lock belongs to the open file, so
// the same process takes it once and counts.
struct Hold {
  int fd = -1;
  int count = 0;
};
std::map<std::string, Hold>& holds() {
  static std::map<std::string, Hold> h;
  return h;
}

std::string permission_message(const std::string& file) {
  return "Ilmoitusajon kirjanpitoa " + file +
         " ei voi lukea tai kirjoittaa: k\xe4ytt\xf6oikeudet eiv\xe4t riit\xe4. Ilmoittamista ei "
         "aloitettu.";
}
}  // namespace

// ---------------------------------------------------------------- the run lock

RunLock::RunLock(const std::string& data_folder) {
  const std::string file = data_folder + lock_name;
  const int fd = ::open(path_to_os(file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    refusal_ = error == EACCES || error == EPERM || error == EROFS
                   ? permission_message(file)
                   : std::string(
                         "Ilmoitusajon kirjanpitoa ei voitu tallentaa, joten ajoa ei "
                         "aloitettu. Tarkista, ett\xe4 levyll\xe4 on tilaa.");
    return;
  }
  // Known by the file itself: the same folder may be named in more than one way.
  key_ = stat_text(st);
  Hold& h = holds()[key_];
  if (h.count > 0) {
    ::close(fd);
    ++h.count;
    held_ = true;
    return;
  }
  int r = 0;
  while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (r != 0) {
    ::close(fd);
    refusal_ = another_run_message;
    return;
  }
  h.fd = fd;
  h.count = 1;
  held_ = true;
}

RunLock::~RunLock() {
  if (!held_) return;
  Hold& h = holds()[key_];
  if (--h.count > 0) return;
  ::close(h.fd);  // closing the file lets the lock go
  h.fd = -1;
}

// ---------------------------------------------------------------- the journal

RunJournal::RunJournal(std::string data_folder, Clock* clock)
    : data_folder_(std::move(data_folder)), file_(data_folder_ + journal_name), clock_(clock) {}

std::int64_t RunJournal::now() const {
  if (clock_) return static_cast<std::int64_t>(std::llround(clock_->now() * 86400.0));
  return static_cast<std::int64_t>(std::time(nullptr)) + 25569LL * 86400;  // days since 1899
}

std::string RunJournal::identity_of(const Grid& g, int r) {
  // Every cell the create form is made of, as any list file gives it back: line breaks
  // (lost in CSV), decimal commas, cells the sale method leaves out, and picture folders
  // do not count. The minimum feedback and identification cells are left out: the run
  // clears them when the paid service is off, and the list on disk keeps them.
  auto cell = [&](int c) -> const std::string& { return g.cell(c, r); };
  const std::string& tyyli = cell(col::Tyyli);
  const bool bidding = tyyli != "3";
  const std::string& kunto = cell(col::Kunto);
  const bool abroad = cell(col::Ulkomaat) == "1";
  return digest({cut_title(cell(col::Title)),
                 cell(col::OsastonId),
                 without_line_ends(cell(col::Kuvaus)),
                 tyyli,
                 picture_names(cell(col::Image)),
                 bidding ? number_text(cell(col::Lahtohinta)) : std::string(),
                 bidding ? number_text(cell(col::Korotus)) : std::string(),
                 tyyli == "1" ? std::string() : number_text(cell(col::OstaHeti)),
                 tyyli == "3" ? cell(col::Kpl) : std::string(),
                 kunto.size() == 1 && kunto >= "1" && kunto <= "5" ? kunto : std::string(),
                 abroad ? "1" : "0",
                 abroad ? std::string() : cell(col::Postinumero),
                 number_text(cell(col::Kulut)),
                 without_line_ends(cell(col::Toimitusehdot)),
                 without_line_ends(cell(col::Maksuehdot)),
                 flags(cell(col::Maksutavat), {1, 3, 6}),
                 flags(cell(col::Toimitustavat), {1, 3}),
                 cell(col::Hintaehdotus) != "0" && tyyli != "1" ? "1" : "0",
                 cell(col::Alv).empty() ? std::string("24") : number_text(cell(col::Alv)),
                 cell(col::Marginaalivero) == "1" ? "1" : "0",
                 number_text(cell(col::Aukioloaika))});
}

std::string RunJournal::list_key_of(const std::string& file) {
  struct stat st {};
  if (file.empty() || ::stat(path_to_os(file).c_str(), &st) != 0) return {};
  return stat_text(st);
}

void RunJournal::start_run(const RowSource& source) {
  char id[40];
  std::snprintf(id, sizeof id, "%lld-%ld-%04x", static_cast<long long>(std::time(nullptr)),
                static_cast<long>(::getpid()), static_cast<unsigned>(std::rand() & 0xffff));
  run_ = id;
  source_ = source;
  source_.list_file = resolved(source.list_file);
  source_key_ = list_key_of(source.list_file);
}

const RunJournal::Parsed& RunJournal::load() {
  const std::string os_name = path_to_os(file_);
  unreadable_ = false;
  struct stat st {};
  if (::stat(os_name.c_str(), &st) != 0) {
    parsed_ = Parsed{};
    cached_stat_.clear();
    return parsed_;
  }
  const std::string key = stat_text(st);
  const auto size = static_cast<std::size_t>(st.st_size);
  if (key != cached_stat_ || size < parsed_.offset) {
    parsed_ = Parsed{};
    cached_stat_ = key;
  }
  if (size == parsed_.offset) return parsed_;
  const int fd = ::open(os_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    unreadable_ = true;
    return parsed_;
  }
  std::string text(size - parsed_.offset, '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::pread(fd, text.data() + done, text.size() - done,
                              static_cast<off_t>(parsed_.offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(done);
  parse_into(parsed_, text);
  if (parsed_.legacy && !parsed_.damaged && !migrating_) {
    migrating_ = true;
    // Entries of an earlier version get their time now: they live as long from the first
    // time this version reads them.
    LockedFile lock(file_);
    if (lock.fd() >= 0) {
      parsed_ = Parsed{};
      cached_stat_.clear();
      std::string all;
      if (read_file(file_, all)) {
        Parsed p;
        parse_into(p, all);
        if (!p.damaged) {
          for (JournalEntry& e : p.all)
            if (e.legacy) e.time = now();
          std::string text2;
          for (const JournalEntry& e : p.all) {
            text2 += n_record(e);
            if (e.confirmed) text2 += record({"K", e.new_id});
          }
          for (const std::string& run : p.ended) text2 += record({"E", run});
          if (write_file_atomic(file_, text2)) sync_folder(data_folder_);
        }
      }
    }
    load();
    migrating_ = false;
    if (parsed_.legacy) {  // not rewritten: they live from now in this reading
      for (JournalEntry& e : parsed_.all)
        if (e.legacy && e.time == 0) e.time = now();
    }
  }
  return parsed_;
}

bool RunJournal::append(const std::string& line) {
  import_old_relist_file();
  LockedFile f(file_);
  if (f.fd() < 0) return false;
  if (!f.drop_cut_short_end() || !write_all(f.fd(), line) || ::fsync(f.fd()) != 0) return false;
  if (f.created()) sync_folder(data_folder_);
  return true;
}

std::string RunJournal::refusal() {
  import_old_relist_file();
  const std::string aside = damaged_file();
  const std::string damaged_text =
      "Ilmoitusajon kirjanpito on vioittunut, joten ilmoittamista ei aloitettu: muuten jokin "
      "kohde voitaisiin ilmoittaa kahdesti. Vioittunut kirjanpito on tallessa tiedostossa\r\r" +
      aside +
      "\r\rTarkista Tuvorasta odottavat ja avoimet kohteesi ja merkitse ne listoihin. Poista "
      "tiedosto sen j\xe4lkeen, niin ilmoittaminen onnistuu taas.";
  if (file_exists(aside)) return damaged_text;
  const Parsed& p = load();
  if (unreadable_) return permission_message(file_);
  if (p.damaged) {
    if (rename_file(file_, aside)) sync_folder(data_folder_);
    cached_stat_.clear();
    parsed_ = Parsed{};
    return damaged_text;
  }
  // A journal mostly of entries that left (runs ended or expired) is compacted now.
  const std::set<std::string> ended(p.ended.begin(), p.ended.end());
  const std::int64_t t = now();
  std::size_t gone = 0;
  for (const JournalEntry& e : p.all) gone += ended.count(e.run) || e.time + entry_lifetime < t;
  if (gone >= 1000 && gone * 2 > p.all.size()) rewrite({});
  LockedFile f(file_);
  if (f.fd() >= 0) return {};
  if (f.error() == EACCES || f.error() == EPERM || f.error() == EROFS)
    return permission_message(file_);
  return "Ilmoitusajon kirjanpitoa ei voitu tallentaa, joten ajo keskeytettiin. Tarkista, "
         "ett\xe4 levyll\xe4 on tilaa.";
}

bool RunJournal::created(const Grid& g, int r, const std::string& previous_id,
                         const std::string& new_id) {
  if (!all_digits(new_id)) return false;
  if (run_.empty()) start_run({});
  JournalEntry e;
  e.run = run_;
  e.time = now();
  e.list_file = source_.list_file;
  e.list_key = source_key_;
  e.row = r;
  e.kohde = g.cell(col::Kohde, r);
  e.identity = identity_of(g, r);
  e.title = g.cell(col::Title, r);
  e.previous_id = all_digits(previous_id) ? previous_id : std::string();
  e.new_id = new_id;
  e.relisting = source_.closed_listings;
  return append(n_record(e));
}

bool RunJournal::confirmed(const std::string& new_id) {
  if (!all_digits(new_id)) return false;
  return append(record({"K", new_id}));
}

bool RunJournal::rewrite(const std::vector<std::string>& ended_runs) {
  LockedFile lock(file_);
  if (lock.fd() < 0) return false;
  std::string all;
  if (file_exists(file_) && !read_file(file_, all)) return false;
  Parsed p;
  parse_into(p, all);
  if (p.damaged) return false;  // kept as it is for the next run to refuse
  std::set<std::string> gone(ended_runs.begin(), ended_runs.end());
  gone.insert(p.ended.begin(), p.ended.end());
  const std::int64_t t = now();
  // A chain goes as a whole, with its head's run and time.
  const Chains c = chains_of(p.all);
  std::vector<bool> keep(p.all.size(), false);
  for (std::size_t h : c.heads) {
    const JournalEntry& head = p.all[h];
    keep[h] = !gone.count(head.run) && head.time + entry_lifetime >= t;
  }
  std::string text;
  for (std::size_t k = 0; k < p.all.size(); ++k) {
    const JournalEntry& e = p.all[k];
    const auto h = c.head_of.find(e.new_id);
    if (h == c.head_of.end() || !keep[h->second]) continue;
    text += n_record(e);
    if (e.confirmed) text += record({"K", e.new_id});
  }
  if (text == all) return true;
  if (text.empty()) {
    if (!delete_file(file_)) return false;
    sync_folder(data_folder_);
    return true;
  }
  if (!write_file_atomic(file_, text)) return false;
  sync_folder(data_folder_);
  return true;
}

void RunJournal::end_runs(const std::vector<std::string>& runs) {
  if (runs.empty() && !file_exists(file_)) return;
  import_old_relist_file();
  if (rewrite(runs)) return;
  // Not compacted (the disk is full): the runs are marked ended instead.
  for (const std::string& run : runs)
    if (!run.empty()) append(record({"E", run}));
}

std::vector<JournalEntry> RunJournal::entries() {
  import_old_relist_file();
  const Parsed& p = load();
  const std::set<std::string> ended(p.ended.begin(), p.ended.end());
  const std::int64_t t = now();
  std::vector<JournalEntry> out;
  for (std::size_t h : chains_of(p.all).heads) {
    const JournalEntry& e = p.all[h];
    if (!ended.count(e.run) && e.time + entry_lifetime >= t) out.push_back(e);
  }
  return out;
}

RestoreResult RunJournal::restore(Grid& g, const RowSource& source, int first_row, int last_row,
                                  const std::string& except, bool keep_known) {
  RestoreResult result;
  import_old_relist_file();
  const Parsed& p = load();
  if (unreadable_) {
    result.state = JournalState::Unreadable;
    return result;
  }
  if (p.damaged || file_exists(damaged_file())) {
    result.state = JournalState::Damaged;
    return result;
  }
  if (p.all.empty()) return result;
  const std::set<std::string> ended(p.ended.begin(), p.ended.end());
  const std::int64_t t = now();
  const std::string list = resolved(source.list_file);
  const std::string key = list_key_of(source.list_file);
  const Chains c = chains_of(p.all);
  // The entries these rows may take: live ones of this list (queue) or of a closed
  // listing (relisting), of runs that did not end.
  std::vector<bool> eligible(p.all.size(), false);
  for (std::size_t h : c.heads) {
    const JournalEntry& e = p.all[h];
    if (ended.count(e.run) || e.run == except || e.time + entry_lifetime < t) continue;
    if (source.closed_listings) {
      eligible[h] = e.relisting && !e.kohde.empty();
    } else if (e.legacy) {
      eligible[h] = e.list_file.empty() || e.list_file == source.list_file || e.list_file == list;
    } else {
      eligible[h] = !e.relisting &&
                    (list.empty() ? e.list_file.empty()
                                  : e.list_file == list || (!key.empty() && e.list_key == key));
    }
  }
  if (last_row < 0 || last_row >= g.row_count()) last_row = g.row_count() - 1;
  std::vector<bool> used(p.all.size(), false);
  std::vector<int> owner(static_cast<std::size_t>(g.row_count()), -1);
  std::vector<bool> held(static_cast<std::size_t>(g.row_count()), false);
  // Rows that hold a new id of the journal are that entry's, wherever they lie.
  for (int r = 1; r < g.row_count(); ++r) {
    const auto h = c.head_of.find(g.cell(col::UusiId, r));
    if (h == c.head_of.end() || !eligible[h->second] || used[h->second]) continue;
    used[h->second] = true;
    owner[static_cast<std::size_t>(r)] = static_cast<int>(h->second);
    held[static_cast<std::size_t>(r)] = true;
  }
  // The other rows: a closed listing by its number; a new one by everything it sends,
  // the entry of the same place in the list first, then the oldest.
  std::unordered_map<std::string, std::vector<std::size_t>> by_key;
  bool any_legacy = false;
  for (std::size_t h : c.heads) {
    if (!eligible[h] || used[h]) continue;
    const JournalEntry& e = p.all[h];
    any_legacy = any_legacy || e.legacy;
    by_key[source.closed_listings ? e.kohde
           : e.legacy             ? "v1:" + e.kohde + ":" + e.identity
                                  : e.identity]
        .push_back(h);
  }
  auto take = [&](const std::string& k, int r) -> int {
    const auto at = by_key.find(k);
    if (at == by_key.end()) return -1;
    int best = -1;
    for (std::size_t h : at->second) {
      if (used[h]) continue;
      if (best < 0) best = static_cast<int>(h);
      if (p.all[h].row == r) {
        best = static_cast<int>(h);
        break;
      }
    }
    if (best >= 0) used[static_cast<std::size_t>(best)] = true;
    return best;
  };
  for (int r = first_row; r <= last_row; ++r) {
    if (owner[static_cast<std::size_t>(r)] >= 0) continue;
    const std::string& kohde = g.cell(col::Kohde, r);
    if (kohde.empty() && g.cell(col::Title, r).empty()) continue;
    int h = -1;
    if (source.closed_listings) {
      if (!kohde.empty()) h = take(kohde, r);
    } else {
      h = take(identity_of(g, r), r);
      if (h < 0 && any_legacy) h = take("v1:" + kohde + ":" + legacy_identity_of(g, r), r);
    }
    owner[static_cast<std::size_t>(r)] = h;
  }
  std::set<std::string> runs;
  for (int r = first_row; r <= last_row; ++r) {
    const int h = owner[static_cast<std::size_t>(r)];
    if (h < 0) continue;
    const JournalEntry& e = p.all[static_cast<std::size_t>(h)];
    runs.insert(e.run);
    if (keep_known && held[static_cast<std::size_t>(r)]) continue;
    const std::string state = e.confirmed ? "OK" : "Virhe!";
    if (g.cell(col::Tila, r) == state && g.cell(col::UusiId, r) == e.new_id &&
        (!e.confirmed || g.cell(col::Valitse, r).empty()))
      continue;
    g.set_cell(col::Tila, r, state);
    g.set_cell(col::UusiId, r, e.new_id);
    if (e.confirmed) g.set_cell(col::Valitse, r, "");
    ++result.changed;
    result.rows.push_back({r, g.cell(col::Title, r), e.new_id, e.confirmed});
  }
  // Listings of an interrupted run of this list that no row is any more.
  if (!source.closed_listings && first_row <= 1 && last_row == g.row_count() - 1) {
    for (std::size_t h : c.heads)
      if (eligible[h] && !used[h]) {
        result.unmatched.push_back(p.all[h]);
        runs.insert(p.all[h].run);
      }
  }
  result.runs.assign(runs.begin(), runs.end());
  return result;
}

void RunJournal::import_old_relist_file() {
  const std::string old = data_folder_ + old_relist_name;
  if (!file_exists(old)) return;
  std::string text;
  if (!read_file(old, text)) return;
  std::string lines;
  std::size_t at = 0;
  text += "\n";
  while (true) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t semi = line.find(';');
    if (semi == std::string::npos) continue;
    const std::string old_id = line.substr(0, semi), new_id = line.substr(semi + 1);
    if (all_digits(old_id) && all_digits(new_id))
      lines += record({"C", "", old_id, "", "", "", new_id});
  }
  {
    LockedFile f(file_);
    if (f.fd() < 0 || !f.drop_cut_short_end() || !write_all(f.fd(), lines) || ::fsync(f.fd()) != 0)
      return;
  }
  delete_file(old);
  sync_folder(data_folder_);
}
