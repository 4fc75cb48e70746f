#pragma once
// The one HTTP request object of the program: a libcurl easy handle driven through a multi
// handle on the user-interface thread. Cookies live in the handle for the whole run, so
// the website's signed-in state carries from one request to the next.
#include <cstdint>
#include <string>
#include <vector>

class Pump;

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
  enum class End { Complete, TimedOut, Stopped, Failed };
  End end = End::Failed;
  long status = 0;
  std::string body;          // bytes as received
  std::string content_type;  // the answer's Content-Type header
  std::string error;         // transport error text when end is Failed
  int curl_code = 0;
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
  bool ok() const { return easy_ != nullptr && multi_ != nullptr; }
  const std::string& progid() const { return progid_; }
  const std::string& useragent() const { return useragent_; }

  // Sends the request and waits for the whole answer. The wait polls the socket for at
  // most 10 ms at a time and runs the pump between polls; it ends on the deadline
  // (time-out after the start) or when stop_flag is set, and aborts the transfer then.
  HttpAnswer send(const HttpRequest& request, Pump& pump, const bool& stop_flag);

  // Drops every cookie (tests and a fresh sign-in use it).
  void clear_cookies();

 private:
  std::string progid_;
  std::string useragent_;
  void* easy_ = nullptr;
  void* multi_ = nullptr;
  bool busy_ = false;
};

// The decimal status the platform's request object reports for a transport failure that
// has no HTTP status (12007 name not resolved, 12029 no connection), 0 for other failures.
int wininet_status(int curl_code);
