#pragma once
// One scan from a scanner device into a 24-bit bitmap. The device's reads are polled: the
// pump runs between them, so the windows stay alive and a cancel button works.
#include <cstdint>
#include <functional>
#include <string>

#include "app/scanner.h"
#include "pictures/bitmap.h"

class Pump;

struct ScanRequest {
  std::string device;
  ScanMode mode = ScanMode::color;
  int dpi = 300;
};

struct ScanResult {
  enum class End { ok, cancelled, failed };
  End end = End::failed;
  std::string error;  // why, when failed
  Bitmap bitmap;
};

// Bytes read so far and the bytes expected (-1 while unknown).
using ScanProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Scans one picture. `cancelled` is asked after every pump; the device is closed whatever
// happens.
ScanResult scan_picture(Scanner& scanner, Pump& pump, const ScanRequest& request,
                        const std::function<bool()>& cancelled, const ScanProgress& progress);
