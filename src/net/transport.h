#pragma once
// The one HTTP request object of the program: a libcurl easy handle driven through the
// program's one multi handle (NetDriver) on the user-interface thread, with reads ahead
// beside it. Cookies live in a share of the transport for the whole run, so the website's
// signed-in state carries from one request to the next.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Pump;
class NetDriver;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::string> names;   // header names
  std::vector<std::string> values;  // header values, at least as many as names
  std::string body;                 // sent only for methods other than GET
  int timeout_ms = 30000;
  // Off for requests that carry the API token: a redirect must not take it elsewhere.
  bool follow_redirects = true;
};

struct HttpAnswer {
  // NotSent: refused here because another request of the window thread is waiting; the
  // marketplace was not asked, so it is no failure of the marketplace.
  enum class End { Complete, TimedOut, Stopped, Failed, NotSent };
  End end = End::Failed;
  long status = 0;
  long retry_after_s = -1;   // the answer's Retry-After in seconds, -1 without one
  std::string body;          // bytes as received
  std::string content_type;  // the answer's Content-Type header
  std::string error;         // transport error text when end is Failed
  int curl_code = 0;
};

// How the last request that brought no usable answer ended: no answer in time, no
// connection, or an answer with an error status. A stopped request is no failure, nor is
// "not found" (404, 410): that answers the question.
struct HttpFailure {
  enum class Kind { None, TimedOut, NoConnection, Refused, Certificate };
  Kind kind = Kind::None;
  long status = 0;  // for Refused
};

class HttpTransport {
 public:
  // progid: the class name the log lines name ("MSXML2.XMLHTTP.6.0" or the WinHttp one);
  // both select this transport.
  HttpTransport(std::string progid, std::string useragent);
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // False when the handles could not be created; every request then fails.
  bool ok() const { return easy_ != nullptr; }
  const std::string& progid() const { return progid_; }
  const std::string& useragent() const { return useragent_; }

  // Sends the request and waits for the whole answer. The wait polls the socket for at
  // most 10 ms at a time and runs the pump between polls; it ends on the deadline
  // (time-out after the start) or when stop_flag is set, and aborts the transfer then.
  HttpAnswer send(const HttpRequest& request, Pump& pump, const bool& stop_flag);

  // Told the bytes of a request body handed out so far and the body's size, before every
  // pump of a wait; a window sets it while it shows an upload's progress.
  std::function<void(std::int64_t sent, std::int64_t total)> on_progress;

  // Drops every cookie (tests and a fresh sign-in use it).
  void clear_cookies();

  // Requests that failed so far, and how the last of them did: a window compares the count
  // before and after a fetch to tell a failed fetch from one that found nothing.
  std::uint64_t failures() const { return failures_; }
  const HttpFailure& last_failure() const { return last_failure_; }
  // Longest wait of any request in milliseconds; 0 = each request's own time-out.
  int longest_wait_ms = 0;
  // Addresses for host names instead of the system's ("host:port:addr1,addr2", libcurl's
  // form); a test gives a host two addresses.
  std::vector<std::string> resolve;
  // https peers are checked against the authorities in this file (a path as the system
  // gives it) and no others; empty leaves the system's. Verification stays on.
  void set_ca_file(const std::string& os_path);
  const std::string& ca_file() const { return ca_file_; }

  // Reads in flight: a fetch asks for the GETs it will send next (read_ahead); they go out
  // at once, up to the set number at a time, and the send() of the same request later takes
  // the answer, so answers are used, logged and counted in the order the fetch sends them.
  // 1 reads one at a time; at most kMaxReadsInFlight.
  static constexpr int kMaxReadsInFlight = 16;
  static constexpr int kDefaultReadsInFlight = 6;
  void set_reads_in_flight(int n);
  int reads_in_flight() const { return reads_in_flight_; }
  // The number in flight now: halved while the marketplace asks to wait, grown back after
  // a run of clean answers.
  int window() const { return window_; }
  // Starts a GET ahead of its send(); false when it was not started (a stop, a full window,
  // not a GET). Asking again for a request already ahead does nothing.
  bool read_ahead(const HttpRequest& request, const bool& stop_flag);
  // Drops every read ahead not yet taken, aborting those under way. Nothing of them is
  // logged or counted.
  void cancel_reads_ahead();
  // The body of a read ahead whose answer (200) is in and not yet taken, else null: a fetch
  // may look into it to send the reads that depend on it. It stays to be taken.
  const std::string* peek_ahead(const HttpRequest& request) const;
  std::size_t reads_ahead() const { return ahead_.size(); }
  // Told the seconds to wait while the marketplace asked to wait (429 or 503), 0 when the
  // wait is over; a window shows it in its progress caption.
  std::function<void(int seconds)> on_busy_wait;

  // Time-outs and lost connections in a row, without an answer between: a bulk fetch ends
  // when the link is down instead of waiting out every remaining item.
  int failures_in_a_row() const { return failures_in_a_row_; }
  bool link_down() const { return failures_in_a_row_ >= kLinkDownAfter; }
  static constexpr int kLinkDownAfter = 3;

  // The program's one multi handle; downloads run on it too.
  NetDriver& driver() { return *driver_; }

  struct Transfer;
  struct Ahead;

 private:
  HttpAnswer exchange(const HttpRequest& request, Pump& pump, const bool& stop_flag);
  HttpAnswer take_or_exchange(const HttpRequest& request, Pump& pump, const bool& stop_flag);
  void note_outcome(const HttpAnswer& answer);
  // One request without following a redirect.
  HttpAnswer transfer(const HttpRequest& request, const std::string& url, const std::string& method,
                      bool own_host, Pump& pump, const bool& stop_flag,
                      std::chrono::steady_clock::time_point deadline);
  void prepare(Transfer& t, const HttpRequest& request, bool own_host,
               std::chrono::steady_clock::time_point deadline);
  HttpAnswer finish(Transfer& t, int end, int result);
  void start_waiting_reads();
  // Whether the address's origin asked to wait (429, 503) and the wait is not over.
  bool held(const std::string& url) const;
  void drop_ahead(std::size_t index);
  std::string progid_;
  std::string useragent_;
  std::string ca_file_;
  void* easy_ = nullptr;
  void* share_ = nullptr;  // cookies and TLS sessions of every handle of the transport
  std::unique_ptr<NetDriver> driver_;
  bool busy_ = false;
  std::uint64_t failures_ = 0;
  HttpFailure last_failure_;
  int failures_in_a_row_ = 0;
  // Per origin, the idle timeout its answers announced (Keep-Alive: timeout=N), seconds.
  std::map<std::string, long> keep_alive_;
  int reads_in_flight_ = 1;
  int window_ = 1;
  int clean_answers_ = 0;
  std::chrono::steady_clock::time_point hold_until_{};
  std::string hold_origin_;
  std::deque<std::unique_ptr<Ahead>> ahead_;
  std::uint64_t taken_ = 0;
};

// Whether a request failed since the watch was made (a null transport never fails).
class FailureWatch {
 public:
  explicit FailureWatch(const HttpTransport* t) : t_(t), seen_(t ? t->failures() : 0) {}
  bool failed() const { return t_ && t_->failures() != seen_; }

 private:
  const HttpTransport* t_;
  std::uint64_t seen_;
};

// The message of a fetch that failed: how the marketplace failed, then what was not
// fetched ("kohteita": "Tuvora ei vastannut ajoissa - kohteita ei haettu.").
std::string fetch_failure_text(const HttpFailure& failure, const std::string& not_fetched);

// An address as it goes on the wire: blanks, controls and bytes outside ASCII
// percent-encoded (a core text's Windows-1252 letters as UTF-8 first when cp1252).
std::string encode_address(std::string_view address, bool cp1252);
// Whether a redirect from one address to another may be followed: http or https only, and
// never from https to http.
bool redirect_allowed(const std::string& from, const std::string& to);
// Same scheme, host and port.
bool same_origin(const std::string& a, const std::string& b);

// The decimal status the platform's request object reports for a transport failure that
// has no HTTP status (12007 name not resolved, 12029 no connection), 0 for other failures.
int wininet_status(int curl_code);
