#pragma once
// What the transport's routines take from the program around them: the shared run state
// (the stop flag, the request object, the API token), the pump, the clock, the random
// generator, the error-log sink and the service addresses. The App is one; a tool or a
// test can be another, with no windows at all.
#include <cstdint>
#include <memory>
#include <string>

#include "util/platform.h"

class HttpTransport;
class DownloadConnections;

// The addresses the transport's routines build requests on (the deployment's others stay
// with the App).
struct ServiceAddresses {
  std::string api_base;    // marketplace API, ends in "1.1/"
  std::string www_base;    // marketplace website
  std::string maker_base;  // maker's site: version file, update, help pages
  // VORKALO_CA_FILE: https peers are checked against the authorities in this file and no
  // others (the sandbox's own); empty keeps the system's.
  std::string ca_file;
  // VORKALO_READS_IN_FLIGHT: GETs a fetch keeps on their way at once (1 = one at a time).
  int reads_in_flight = 6;
};

class NetSession {
 public:
  NetSession();
  virtual ~NetSession();
  NetSession(const NetSession&) = delete;
  NetSession& operator=(const NetSession&) = delete;

  virtual Pump& pump() = 0;
  virtual Clock& clock() = 0;
  virtual Random& random() = 0;
  virtual const ServiceAddresses& deployment() const = 0;
  // virhelogi: one line of the error log.
  virtual void virhelogi(const std::string& message) = 0;

  // Set by every stop button; ends a wait of the transport.
  bool stop_flag = false;
  // The one request object, the status of the last failed GET, and the API sign-in.
  std::unique_ptr<HttpTransport> xmlhttp;
  std::string statuskoodi;
  std::string api_token;
  std::string api_userid;
  std::uint32_t api_token_time = 0;  // tick count when the token came; 0 = none
  // The downloads' kept-alive connections, made by the first download; they close with
  // the session.
  std::shared_ptr<DownloadConnections> downloads;
};
