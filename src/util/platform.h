#pragma once
// The platform services the lower floors call too: the pump, the clock and the program's
// random generator. The App injects real ones; tests inject scripted ones.
#include <cstdint>

// "Let pending window messages run".
class Pump {
 public:
  virtual ~Pump() = default;
  virtual void run() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // 32-bit millisecond tick count; wraps.
  virtual std::uint32_t tick_count() = 0;
  // Local date-time as days since 1899-12-30.
  virtual double now() = 0;
  virtual void sleep_ms(int ms) = 0;
};

class Random {
 public:
  virtual ~Random() = default;
  virtual void seed(std::uint32_t value) = 0;
  // 0 <= result < range
  virtual int next(int range) = 0;
};
