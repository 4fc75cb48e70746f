#pragma once
// A clock the test moves by hand.
#include <cstdint>

#include "util/platform.h"

class ManualClock : public Clock {
 public:
  std::uint32_t tick = 0;
  double local = 45000.5;  // 2023-03-15 12:00
  std::uint32_t tick_count() override { return tick; }
  double now() override { return local; }
  // Sleeping moves the clock, so waits in tests take no time.
  void sleep_ms(int ms) override { advance_ms(static_cast<std::uint32_t>(ms)); }
  void advance_ms(std::uint32_t ms) {
    tick += ms;
    local += ms / 86400000.0;
  }
};
