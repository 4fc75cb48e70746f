#pragma once
// A scanner for window-model tests: devices, frames and failures from a script, and a
// record of what the program asked of it.
#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/scanner.h"

class ScriptedScanner : public Scanner {
 public:
  struct Frame {
    ScanParameters parameters;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<ScannerDevice> devices;
  bool library_fails = false;
  std::string open_error;    // open fails with this when set
  std::deque<Frame> frames;  // delivered in order
  std::string read_error;    // a read fails with this after `fail_after` bytes
  std::size_t fail_after = 0;
  int chunk = 16;                 // bytes per read; every other read brings none
  std::function<void()> on_read;  // runs before every read

  // Record.
  std::vector<std::string> calls;
  bool open_now = false;
  ScanMode mode = ScanMode::color;
  int dpi = 0;

  bool list_devices(std::vector<ScannerDevice>& out, std::string& error) override {
    calls.push_back("list");
    if (library_fails) {
      error = "kirjasto ei k\xe4ynnisty";
      return false;
    }
    out = devices;
    return true;
  }
  bool open(const std::string& device, std::string& error) override {
    calls.push_back("open " + device);
    if (!open_error.empty()) {
      error = open_error;
      return false;
    }
    open_now = true;
    return true;
  }
  void set_mode(ScanMode m) override { mode = m; }
  void set_resolution(int d) override { dpi = d; }
  ScanStatus start(ScanParameters& p, std::string& error) override {
    calls.push_back("start");
    if (frames.empty()) {
      error = "ei kuvaa";
      return ScanStatus::failed;
    }
    p = frames.front().parameters;
    pos_ = 0;
    return ScanStatus::good;
  }
  ScanStatus read(std::uint8_t* buffer, int max, int& n, std::string& error) override {
    n = 0;
    if (on_read) on_read();
    if (cancelled_) return ScanStatus::cancelled;
    if (!read_error.empty() && sent_ >= fail_after) {
      error = read_error;
      return ScanStatus::failed;
    }
    idle_ = !idle_;
    if (idle_) return ScanStatus::good;  // nothing yet: the caller waits
    const std::vector<std::uint8_t>& bytes = frames.front().bytes;
    if (pos_ >= bytes.size()) {
      frames.pop_front();
      return ScanStatus::eof;
    }
    n = static_cast<int>(
        std::min<std::size_t>({bytes.size() - pos_, std::size_t(max), std::size_t(chunk)}));
    std::memcpy(buffer, bytes.data() + pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    sent_ += static_cast<std::size_t>(n);
    return ScanStatus::good;
  }
  void wait(int) override { ++waits; }
  void cancel() override {
    calls.push_back("cancel");
    cancelled_ = true;
  }
  void close() override {
    if (open_now) calls.push_back("close");
    open_now = false;
    cancelled_ = false;
  }
  void release() override { close(); }
  int waits = 0;

 private:
  std::size_t pos_ = 0;
  std::size_t sent_ = 0;
  bool idle_ = false;
  bool cancelled_ = false;
};
