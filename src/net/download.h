#pragma once
// The platform's download-to-file service: one file by its address, on its own libcurl
// handle (no cookies, no token), http and https only, the scheme as given, TLS verified.
// Downloads share kept-alive connections with each other, never with the transport.
// The wait runs the pump, so the windows stay usable; stop_flag and the time limit end it.
#include <cstddef>
#include <functional>
#include <string>

class NetSession;

struct DownloadOptions {
  std::size_t max_bytes = 32 * 1024 * 1024;
  int timeout_ms = 60000;
  // Decides whether the downloaded bytes are kept; none keeps everything.
  std::function<bool(const std::string& bytes)> accept;
  // Large files go to the temporary file as they arrive instead of into memory; `accept`
  // is not asked then.
  bool stream = false;
  // Called while bytes arrive, with the count so far.
  std::function<void(std::size_t received)> progress;
  // Redirects may lead to https addresses only (an https address never steps down anyway).
  bool https_redirects_only = false;
};

// What a download came to, for callers that report the status or the size.
struct DownloadInfo {
  bool stopped = false;   // stop_flag ended it
  long status = 0;        // the answer's HTTP status, 0 without an answer
  std::size_t bytes = 0;  // bytes received
};

// Downloads the address into the file (written under a temporary name and renamed). False
// with a reason in `error` (Finnish, for the error log) when nothing was written.
bool download_to_file(NetSession& app, const std::string& address, const std::string& file,
                      const DownloadOptions& options, std::string& error,
                      DownloadInfo* info = nullptr);

// Starts the download that a later download_to_file of the same address and options takes,
// so that several are on their way at once (not for streamed ones). False when it was not
// started: all places taken, a stop, downloads one at a time, no transport.
bool download_ahead(NetSession& app, const std::string& address, const DownloadOptions& options);
// Drops the downloads sent ahead and not taken.
void cancel_downloads_ahead(NetSession& app);

// True for an address of the http or https scheme (letter case ignored).
bool http_address(const std::string& address);
