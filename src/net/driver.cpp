/*
 * Wraps the program's single libcurl multi handle. add attaches an easy handle and records it as
 * active. step drives every transfer and files each finished handle's libcurl result in done_, and
 * finished reads that result back. remove detaches a handle and forgets its result. wait and
 * sleep_until repeat the same cycle of step, pump and a poll of at most 10 ms.
 */
#include "net/driver.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "util/platform.h"

namespace {
// The header keeps the handle as void* so that it needs no libcurl include; this casts it back.
CURLM* M(void* p) { return static_cast<CURLM*>(p); }
}  // namespace

NetDriver::NetDriver() {
  static std::once_flag once;
  // Global init must come before any handle is created; call_once runs it once even if several
  // drivers are built.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // This may be null when init fails; every method checks for that, and ok() reports it.
  multi_ = curl_multi_init();
}

NetDriver::~NetDriver() {
  if (!multi_) return;
  // Only still-active handles are detached before cleanup; the easy handles themselves stay with
  // their owners.
  for (auto& [easy, unused] : active_) curl_multi_remove_handle(M(multi_), easy);
  curl_multi_cleanup(M(multi_));
}

bool NetDriver::add(void* easy) {
  if (!multi_ || !easy) return false;
  // A re-added handle loses its earlier result, so finished() cannot report the previous transfer.
  done_.erase(easy);
  if (curl_multi_add_handle(M(multi_), easy) != CURLM_OK) return false;
  active_[easy] = true;
  return true;
}

void NetDriver::remove(void* easy) {
  // Only handles recorded as active are detached, so removing an unknown handle or removing one
  // twice leaves the multi handle alone.
  if (active_.erase(easy) > 0) curl_multi_remove_handle(M(multi_), easy);
  done_.erase(easy);
}

bool NetDriver::finished(void* easy, int* result) const {
  const auto d = done_.find(easy);
  if (d == done_.end()) return false;
  if (result) *result = d->second;
  return true;
}

void NetDriver::step() {
  if (!multi_) return;
  int running = 0;
  curl_multi_perform(M(multi_), &running);
  int left = 0;
  // Every queued message is drained, and each result stays in done_ until remove or add, whichever
  // caller's step read it.
  while (CURLMsg* msg = curl_multi_info_read(M(multi_), &left))
    if (msg->msg == CURLMSG_DONE) done_[msg->easy_handle] = msg->data.result;
  if (on_round) on_round();
}

void NetDriver::poll(int ms) {
  if (multi_) curl_multi_poll(M(multi_), nullptr, 0, std::max(ms, 0), nullptr);
}

NetDriver::End NetDriver::wait(void* easy, Pump& pump, const bool& stop_flag,
                               clock::time_point deadline, const std::function<void()>& between) {
  for (;;) {
    step();
    // The check follows step, so an answer that arrives in this round ends the wait without
    // waiting for the pump.
    if (finished(easy) || stop_flag || clock::now() >= deadline) break;
    if (between) between();
    // The pump runs while the answer is on its way, not after it arrived: the poll that
    // follows wakes for the answer and it is read at once.
    pump.run();
    // Checked again because the pump may set the stop or use up the remaining time.
    if (stop_flag || clock::now() >= deadline) break;
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    // With 3 ms left this polls 3 ms; with 500 ms left it polls 10 ms, so the pump runs again
    // soon.
    poll(static_cast<int>(std::clamp<long long>(remaining, 0, 10)));
  }
  // A stop wins even over a transfer that has finished.
  if (stop_flag) return End::Stopped;
  // An answer that came in the last round counts even at the deadline's edge.
  if (finished(easy)) return End::Finished;
  return End::TimedOut;
}

bool NetDriver::sleep_until(clock::time_point until, Pump& pump, const bool& stop_flag) {
  while (!stop_flag && clock::now() < until) {
    step();
    pump.run();
    if (stop_flag) break;
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
    poll(static_cast<int>(std::clamp<long long>(remaining, 0, 10)));
  }
  return !stop_flag;
}
