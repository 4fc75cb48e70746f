#pragma once
// The platform's download-to-file service: one file by its address, on its own libcurl
// handle (no cookies, no token), http and https only, the scheme as given, TLS verified.
// The wait runs the pump, so the windows stay usable; stop_flag and the time limit end it.
#include <cstddef>
#include <functional>
#include <string>

class App;

struct DownloadOptions {
  std::size_t max_bytes = 32 * 1024 * 1024;
  int timeout_ms = 60000;
  // Decides whether the downloaded bytes are kept; none keeps everything.
  std::function<bool(const std::string& bytes)> accept;
};

// Downloads the address into the file (written under a temporary name and renamed). False
// with a reason in `error` (Finnish, for the error log) when nothing was written.
bool download_to_file(App& app, const std::string& address, const std::string& file,
                      const DownloadOptions& options, std::string& error);

// True for an address of the http or https scheme (letter case ignored).
bool http_address(const std::string& address);
