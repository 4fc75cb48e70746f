#pragma once
// The scanner service on the SANE library. The library starts on the first device list or
// open, so a program that never scans never waits for its device search.
#include "app/scanner.h"

class SaneScanner : public Scanner {
 public:
  SaneScanner() = default;
  ~SaneScanner() override;
  SaneScanner(const SaneScanner&) = delete;
  SaneScanner& operator=(const SaneScanner&) = delete;

  bool list_devices(std::vector<ScannerDevice>& devices, std::string& error) override;
  bool open(const std::string& device, std::string& error) override;
  void set_mode(ScanMode mode) override;
  void set_resolution(int dpi) override;
  ScanStatus start(ScanParameters& parameters, std::string& error) override;
  ScanStatus read(std::uint8_t* buffer, int max, int& n, std::string& error) override;
  void wait(int ms) override;
  void cancel() override;
  void close() override;
  void release() override;

 private:
  bool init(std::string& error);
  bool initialized_ = false;
  void* handle_ = nullptr;
  int fd_ = -1;
  bool non_blocking_ = false;
};

// The program's Finnish text for a SANE status code.
std::string sane_status_text(int status);
