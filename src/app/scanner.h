#pragma once
// The scanner service: one picture per request from a scanner or camera. The program's
// scanner library starts on the first call that needs it, never at program start, and
// reads do not wait: the caller polls them with the pump. Texts are Windows-1252.
#include <cstdint>
#include <string>
#include <vector>

struct ScannerDevice {
  std::string name;   // what open() takes
  std::string label;  // maker and model for the user
};

enum class ScanMode { color, gray, lineart };

// The layout of one frame, as the device tells it when the frame starts.
struct ScanParameters {
  enum class Format { gray, rgb, red, green, blue };
  Format format = Format::gray;
  bool last_frame = true;
  int bytes_per_line = 0;
  int pixels_per_line = 0;
  int lines = -1;  // -1: not known until the frame ends (hand scanners)
  int depth = 8;   // bits per sample: 1, 8 or 16 (16-bit samples in the machine's order)
};

enum class ScanStatus {
  good,       // read: bytes came (or none yet: n is 0, wait and read again)
  eof,        // read: the frame is complete
  cancelled,  // the scan was cancelled
  failed      // error holds the reason
};

class Scanner {
 public:
  virtual ~Scanner() = default;
  // The devices present. False when the scanner library cannot start.
  virtual bool list_devices(std::vector<ScannerDevice>& devices, std::string& error) = 0;
  virtual bool open(const std::string& device, std::string& error) = 0;
  // Options of the open device; a device without the option keeps its own setting.
  virtual void set_mode(ScanMode mode) = 0;
  // The nearest resolution the device offers.
  virtual void set_resolution(int dpi) = 0;
  // Starts the next frame and tells its layout.
  virtual ScanStatus start(ScanParameters& parameters, std::string& error) = 0;
  // Reads what has arrived, at most `max` bytes, without waiting for more.
  virtual ScanStatus read(std::uint8_t* buffer, int max, int& n, std::string& error) = 0;
  // Waits at most `ms` milliseconds for more data.
  virtual void wait(int ms) = 0;
  virtual void cancel() = 0;
  // Cancels a scan under way and releases the device; harmless when none is open.
  virtual void close() = 0;
  // Closes the device and stops the scanner library (end of the program).
  virtual void release() = 0;
};
