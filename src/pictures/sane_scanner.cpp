/*
 * Implements the Scanner interface over libsane, which is opened at run time: every SANE entry
 * point is looked up once into a function table, and each method calls through that table. init
 * starts the library once per object. open keeps a single device handle, and set_mode and
 * set_resolution adjust it by finding options by name and fitting the request to the driver's
 * constraints. start reads the frame's parameters and switches to non-blocking reads with a
 * pollable descriptor where the driver offers them; read and wait then rely on that descriptor.
 * close stops any scan and drops the handle, and release also closes before ending the library.
 */
#include "pictures/sane_scanner.h"

#include <poll.h>
#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "util/shared_library.h"
#include "util/text.h"

namespace {
// libsane is opened at the first scan, not at program start: with its backends' libraries
// it would add milliseconds to every start for a feature most starts never use.
struct SaneApi {
  decltype(&::sane_init) init = nullptr;
  decltype(&::sane_exit) exit = nullptr;
  decltype(&::sane_get_devices) get_devices = nullptr;
  decltype(&::sane_open) open = nullptr;
  decltype(&::sane_close) close = nullptr;
  decltype(&::sane_get_option_descriptor) get_option_descriptor = nullptr;
  decltype(&::sane_control_option) control_option = nullptr;
  decltype(&::sane_get_parameters) get_parameters = nullptr;
  decltype(&::sane_start) start = nullptr;
  decltype(&::sane_read) read = nullptr;
  decltype(&::sane_cancel) cancel = nullptr;
  decltype(&::sane_set_io_mode) set_io_mode = nullptr;
  decltype(&::sane_get_select_fd) get_select_fd = nullptr;
  bool ok = false;
  std::string error;
};

const SaneApi& sane() {
  // Built once, on the first call, as a function-local static. The library object is static too,
  // so its symbols stay loaded for the whole run. ok is true only when the library opened and all
  // thirteen symbols were found; the && chain stops at the first missing one.
  static const SaneApi api = [] {
    static SharedLibrary lib("libsane.so.1");
    SaneApi a;
    a.ok = lib.loaded() && lib.get("sane_init", a.init) && lib.get("sane_exit", a.exit) &&
           lib.get("sane_get_devices", a.get_devices) && lib.get("sane_open", a.open) &&
           lib.get("sane_close", a.close) &&
           lib.get("sane_get_option_descriptor", a.get_option_descriptor) &&
           lib.get("sane_control_option", a.control_option) &&
           lib.get("sane_get_parameters", a.get_parameters) && lib.get("sane_start", a.start) &&
           lib.get("sane_read", a.read) && lib.get("sane_cancel", a.cancel) &&
           lib.get("sane_set_io_mode", a.set_io_mode) &&
           lib.get("sane_get_select_fd", a.get_select_fd);
    // The loader's message is kept so init can show it to the user.
    if (!a.ok) a.error = lib.error();
    return a;
  }();
  return api;
}

// The header stores handle_ as void* without any SANE types, and H casts it back for each call.
SANE_Handle H(void* h) { return static_cast<SANE_Handle>(h); }

// Device texts come from drivers in UTF-8 (mostly ASCII).
std::string device_text(const char* s) { return s ? utf8_to_cp1252(s) : std::string(); }

// The settable, active option of the open device with the given name.
int find_option(SANE_Handle h, const char* name, const SANE_Option_Descriptor** out) {
  // In SANE, option 0 holds the option count, so the search starts at 1 and walks until the driver
  // returns no descriptor. The first option with the name decides the result. It gives -1 when
  // that option is inactive or not settable, or when no option has the name.
  for (SANE_Int i = 1;; ++i) {
    const SANE_Option_Descriptor* d = sane().get_option_descriptor(h, i);
    if (!d) return -1;
    if (d->name && std::strcmp(d->name, name) == 0) {
      if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap)) return -1;
      *out = d;
      return i;
    }
  }
}

// value is a copy, lowercased in place, and a match is any substring. So "Color", "24bit Color"
// and "RGB" all pick colour, and "Black & White" picks line art. set_mode uses the first list
// entry that matches.
bool mode_matches(std::string value, ScanMode mode) {
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto has = [&](const char* word) { return value.find(word) != std::string::npos; };
  switch (mode) {
    case ScanMode::color:
      return has("color") || has("colour") || has("rgb");
    case ScanMode::gray:
      return has("gray") || has("grey");
    case ScanMode::lineart:
      return has("lineart") || has("binary") || has("black");
  }
  // Reached only for a ScanMode value outside the three cases.
  return false;
}

// SANE_FRAME_GRAY and every other frame value map to gray. start rejects values above
// SANE_FRAME_BLUE before calling this.
ScanParameters::Format format_of(SANE_Frame f) {
  using F = ScanParameters::Format;
  switch (f) {
    case SANE_FRAME_RGB:
      return F::rgb;
    case SANE_FRAME_RED:
      return F::red;
    case SANE_FRAME_GREEN:
      return F::green;
    case SANE_FRAME_BLUE:
      return F::blue;
    default:
      return F::gray;
  }
}
}  // namespace

// Statuses not listed here, SANE_STATUS_GOOD among them, get the generic text with their number.
std::string sane_status_text(int status) {
  switch (status) {
    case SANE_STATUS_UNSUPPORTED:
      return "Skanneri ei tue toimintoa";
    case SANE_STATUS_CANCELLED:
      return "Skannaus peruttiin";
    case SANE_STATUS_DEVICE_BUSY:
      return "Skanneri on varattu";
    case SANE_STATUS_INVAL:
      return "Skanneri ei hyv\xe4ksynyt asetuksia";
    case SANE_STATUS_JAMMED:
      return "Paperi on juuttunut skanneriin";
    case SANE_STATUS_NO_DOCS:
      return "Skannerissa ei ole paperia";
    case SANE_STATUS_COVER_OPEN:
      return "Skannerin kansi on auki";
    case SANE_STATUS_IO_ERROR:
      return "Yhteys skanneriin katkesi";
    case SANE_STATUS_NO_MEM:
      return "Muisti loppui";
    case SANE_STATUS_ACCESS_DENIED:
      return "Skanneriin ei ole k\xe4ytt\xf6oikeutta";
    default:
      return "Skannerin virhe " + std::to_string(status);
  }
}

SaneScanner::~SaneScanner() { release(); }

// A failed sane_init leaves initialized_ false, so the next call tries again. A failed library
// load is not retried, because sane() is computed only once.
bool SaneScanner::init(std::string& error) {
  if (initialized_) return true;
  if (!sane().ok) {
    error = "Skanneriohjelmistoa (libsane) ei voitu ladata: " + sane().error;
    return false;
  }
  SANE_Int version = 0;
  const SANE_Status s = sane().init(&version, nullptr);
  if (s != SANE_STATUS_GOOD) {
    error = sane_status_text(s);
    return false;
  }
  initialized_ = true;
  return true;
}

bool SaneScanner::list_devices(std::vector<ScannerDevice>& devices, std::string& error) {
  // The list is emptied first, so on every failure the caller sees it empty.
  devices.clear();
  if (!init(error)) return false;
  const SANE_Device** list = nullptr;
  // Network scanners too: a user expects to see the office scanner.
  const SANE_Status s = sane().get_devices(&list, SANE_FALSE);
  if (s != SANE_STATUS_GOOD || !list) {
    error = sane_status_text(s);
    return false;
  }
  // The driver list ends with a null pointer. Entries without a name are skipped, since the name
  // is what open takes. The label is vendor, model and name: vendor "A", model "B" and name "c:d"
  // give "A B (c:d)".
  for (int i = 0; list[i]; ++i) {
    if (!list[i]->name) continue;
    std::string label = device_text(list[i]->vendor);
    const std::string model = device_text(list[i]->model);
    if (!model.empty()) label += (label.empty() ? "" : " ") + model;
    label += " (" + device_text(list[i]->name) + ")";
    // The raw name is stored for open; the converted text is used only in the label.
    devices.push_back({list[i]->name, label});
  }
  return true;
}

bool SaneScanner::open(const std::string& device, std::string& error) {
  // Any device already open is closed first, so at most one handle is held.
  close();
  if (!init(error)) return false;
  SANE_Handle h = nullptr;
  const SANE_Status s = sane().open(device.c_str(), &h);
  if (s != SANE_STATUS_GOOD || !h) {
    error = sane_status_text(s);
    return false;
  }
  handle_ = h;
  return true;
}

void SaneScanner::set_mode(ScanMode mode) {
  if (!handle_) return;
  const SANE_Option_Descriptor* d = nullptr;
  const int i = find_option(H(handle_), SANE_NAME_SCAN_MODE, &d);
  // Only a string option with a fixed list of choices is set. Otherwise, or when no choice
  // matches, the driver's current mode stays and nothing is reported.
  if (i < 0 || d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
    return;
  for (const SANE_String_Const* v = d->constraint.string_list; *v; ++v) {
    if (!mode_matches(*v, mode)) continue;
    // The buffer takes the option's declared size, or more when the choice and its terminator
    // would not fit. It is zero-filled, so the copied string always ends with a terminator. The
    // status of control_option is not checked.
    std::string value(std::max<std::size_t>(static_cast<std::size_t>(d->size), std::strlen(*v) + 1),
                      '\0');
    std::memcpy(value.data(), *v, std::strlen(*v));
    sane().control_option(H(handle_), i, SANE_ACTION_SET_VALUE, value.data(), nullptr);
    return;
  }
}

void SaneScanner::set_resolution(int dpi) {
  if (!handle_) return;
  const SANE_Option_Descriptor* d = nullptr;
  const int i = find_option(H(handle_), SANE_NAME_SCAN_RESOLUTION, &d);
  // Only a single-word integer or fixed-point option is handled; an array-valued resolution is
  // left as the driver has it.
  if (i < 0 || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) ||
      d->size != static_cast<SANE_Int>(sizeof(SANE_Word)))
    return;
  const bool fixed = d->type == SANE_TYPE_FIXED;
  // Fixed-point words use SANE's 16.16 format. value_of and word_of convert in both directions, so
  // the constraint arithmetic runs in doubles.
  auto value_of = [&](SANE_Word w) { return fixed ? SANE_UNFIX(w) : static_cast<double>(w); };
  auto word_of = [&](double v) {
    return fixed ? SANE_FIX(v) : static_cast<SANE_Word>(std::lround(v));
  };
  double wanted = dpi;
  // A range clamps the request, then snaps it to the quantisation step counted from min. With min
  // 75, max 1200, quant 25 and dpi 310: (310 - 75) / 25 = 9.4 rounds to 9, giving 75 + 225 = 300.
  if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
    const SANE_Range& r = *d->constraint.range;
    wanted = std::clamp(wanted, value_of(r.min), value_of(r.max));
    const double q = value_of(r.quant);
    if (q > 0) wanted = value_of(r.min) + std::round((wanted - value_of(r.min)) / q) * q;
  } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
    // A word list holds its count in element 0 and the values after it. The nearest value wins,
    // and the first one wins a tie. For 150, 300, 600 and dpi 400, 300 (100 away) beats 600 (200
    // away). An empty list keeps the requested dpi.
    const SANE_Word* list = d->constraint.word_list;
    double best = std::numeric_limits<double>::max();
    for (SANE_Word k = 1; k <= list[0]; ++k) {
      const double v = value_of(list[k]);
      if (std::abs(v - dpi) < std::abs(best - dpi)) best = v;
    }
    if (list[0] > 0) wanted = best;
  }
  // Without a constraint the request is sent unchanged. The value the driver actually applies is
  // not read back.
  SANE_Word w = word_of(wanted);
  sane().control_option(H(handle_), i, SANE_ACTION_SET_VALUE, &w, nullptr);
}

ScanStatus SaneScanner::start(ScanParameters& p, std::string& error) {
  // scan_picture calls start again for each frame, so the parameters, the I/O mode and the
  // descriptor are set up anew per frame.
  if (!handle_) {
    error = sane_status_text(SANE_STATUS_INVAL);
    return ScanStatus::failed;
  }
  SANE_Status s = sane().start(H(handle_));
  if (s == SANE_STATUS_CANCELLED) return ScanStatus::cancelled;
  if (s != SANE_STATUS_GOOD) {
    error = sane_status_text(s);
    return ScanStatus::failed;
  }
  SANE_Parameters sp{};
  s = sane().get_parameters(H(handle_), &sp);
  if (s != SANE_STATUS_GOOD) {
    error = sane_status_text(s);
    return ScanStatus::failed;
  }
  // Frame values above SANE_FRAME_BLUE are not ones format_of knows, so the scan fails here
  // instead of reading them as grey.
  if (sp.format > SANE_FRAME_BLUE) {
    error = "Skannerin kuvamuotoa ei tunneta";
    return ScanStatus::failed;
  }
  p.format = format_of(sp.format);
  p.last_frame = sp.last_frame != SANE_FALSE;
  p.bytes_per_line = sp.bytes_per_line;
  p.pixels_per_line = sp.pixels_per_line;
  // A negative count means the height is known only when the frame ends. Every negative value
  // becomes -1, which ScanAssembler treats as unknown.
  p.lines = sp.lines < 0 ? -1 : sp.lines;
  p.depth = sp.depth;
  // Reads that return at once, and a descriptor to wait on, where the driver has them.
  non_blocking_ = sane().set_io_mode(H(handle_), SANE_TRUE) == SANE_STATUS_GOOD;
  SANE_Int fd = -1;
  fd_ = non_blocking_ && sane().get_select_fd(H(handle_), &fd) == SANE_STATUS_GOOD ? fd : -1;
  return ScanStatus::good;
}

ScanStatus SaneScanner::read(std::uint8_t* buffer, int max, int& n, std::string& error) {
  n = 0;
  if (!handle_) {
    error = sane_status_text(SANE_STATUS_INVAL);
    return ScanStatus::failed;
  }
  // With a descriptor, read only what it says has come: some drivers end the frame early
  // when asked while their pipe is empty.
  if (fd_ >= 0) {
    // The poll uses a zero timeout, so when no data is ready read returns good with n = 0 at once,
    // and scan_picture waits before asking again.
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) return ScanStatus::good;
  }
  SANE_Int len = 0;
  const SANE_Status s = sane().read(H(handle_), buffer, max, &len);
  switch (s) {
    case SANE_STATUS_GOOD:
      // len is clamped to 0..max, so n never claims more bytes than the buffer holds.
      n = std::clamp<SANE_Int>(len, 0, max);
      return ScanStatus::good;
    case SANE_STATUS_EOF:
      return ScanStatus::eof;
    case SANE_STATUS_CANCELLED:
      return ScanStatus::cancelled;
    default:
      error = sane_status_text(s);
      return ScanStatus::failed;
  }
}

// With a descriptor, this sleeps until data arrives or ms pass. In non-blocking mode without a
// descriptor, poll on no descriptors is a plain sleep of ms.
void SaneScanner::wait(int ms) {
  if (fd_ >= 0) {
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, ms);
  } else if (non_blocking_) {
    ::poll(nullptr, 0, ms);
  }
  // A blocking driver waits inside its reads.
}

void SaneScanner::cancel() {
  if (handle_) sane().cancel(H(handle_));
}

void SaneScanner::close() {
  if (!handle_) return;
  // Cancelling before closing stops a scan still running on the device. fd_ and non_blocking_
  // belong to the handle and are reset with it.
  sane().cancel(H(handle_));
  sane().close(H(handle_));
  handle_ = nullptr;
  fd_ = -1;
  non_blocking_ = false;
}

void SaneScanner::release() {
  close();
  // sane_exit is called only after a successful init. Clearing initialized_ lets a later
  // list_devices or open start the library again.
  if (initialized_) sane().exit();
  initialized_ = false;
}
