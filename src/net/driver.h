#pragma once
// The one libcurl multi handle of the program: the transport's request, its reads ahead and
// the downloads all run on it, on the window thread, so they share its connections and
// name lookups. Whoever waits drives every transfer on it, and a transfer's end is kept for
// its owner whoever's wait saw it.
#include <chrono>
#include <functional>
#include <map>

class Pump;

class NetDriver {
 public:
  using clock = std::chrono::steady_clock;
  NetDriver();
  ~NetDriver();
  NetDriver(const NetDriver&) = delete;
  NetDriver& operator=(const NetDriver&) = delete;

  bool ok() const { return multi_ != nullptr; }
  // Starts the transfer of an easy handle; false when the handle could not be added.
  bool add(void* easy);
  // Ends the transfer (aborting it when under way) and forgets how it ended.
  void remove(void* easy);
  // Whether the transfer is over, and libcurl's result then.
  bool finished(void* easy, int* result = nullptr) const;
  int running() const { return static_cast<int>(active_.size()); }

  // One round: moves every transfer on, notes those that ended, then runs on_round.
  void step();
  // Sleeps until some transfer has something to do, at most ms.
  void poll(int ms);

  enum class End { Finished, Stopped, TimedOut };
  // Drives every transfer until the given one is over, the stop flag is set or the deadline
  // passes. Between rounds `between` runs (progress), then the pump; the wait polls at most
  // 10 ms at a time. A transfer that ends while the stop is set ends as Stopped: a stop
  // wins over an answer that comes with it, and the caller commits nothing more.
  End wait(void* easy, Pump& pump, const bool& stop_flag, clock::time_point deadline,
           const std::function<void()>& between = {});
  // Drives every transfer until the time, with the pump live. False when stopped.
  bool sleep_until(clock::time_point until, Pump& pump, const bool& stop_flag);

  // Runs after every round: the transport starts reads that wait for a free place here.
  std::function<void()> on_round;

 private:
  void* multi_ = nullptr;
  std::map<void*, bool> active_;  // added and not removed
  std::map<void*, int> done_;     // ended, with libcurl's result
};
