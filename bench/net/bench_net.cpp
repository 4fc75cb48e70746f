// One GET through the program's transport against the sandbox marketplace, beside a bare
// libcurl loop on the same address; the latency of an answer the sandbox gives in 1 ms; and
// how often the pump runs while a slow answer is awaited.
//
// VORKALO_BENCH_ORIGIN=http://127.0.0.1:N points it at a running tuvora-sandbox (seeded
// with "demo"); without it the sandbox runs in this process on a free loopback port.
// Every timed request is one sample; the counters give the median and the spread of the
// samples (Google Benchmark's own time column is their mean).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "net/http.h"
#include "net/transport.h"
#include "server.h"
#include "test_app.h"

namespace {
using Clock = std::chrono::steady_clock;

// The first listing of the demo seed: a small marketplace answer (JSON, about 1.5 kB).
const char* const item_route = "items/50000001";
const char* const item_prefix = "/tuvora/api/1.1/items/";

std::unique_ptr<tuvora_sandbox::Server> in_process;
std::string origin;
std::unique_ptr<TestApp> test_app;

std::string api_base() { return origin + "/tuvora/api/1.1/"; }
std::string item_url() { return api_base() + item_route; }

size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// An admin request to the sandbox (faults, request log); true on a 2xx answer.
bool admin(const char* method, const std::string& path, const std::string& json = {}) {
  CURL* c = curl_easy_init();
  std::string body;
  curl_easy_setopt(c, CURLOPT_URL, (origin + path).c_str());
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (!json.empty()) curl_easy_setopt(c, CURLOPT_POSTFIELDS, json.c_str());
  long status = 0;
  const bool sent = curl_easy_perform(c) == CURLE_OK;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(c);
  return sent && status / 100 == 2;
}

bool delay_items(int ms) {
  admin("DELETE", "/_sandbox/faults");
  if (ms <= 0) return true;
  return admin("POST", "/_sandbox/faults",
               std::string("{\"path\": \"") + item_prefix +
                   "\", \"method\": \"GET\", \"delay_ms\": " + std::to_string(ms) + "}");
}

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const size_t i = static_cast<size_t>(pos);
  const double f = pos - static_cast<double>(i);
  return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

// Samples in milliseconds; counters in microseconds, which read best at this scale.
void report(benchmark::State& state, const std::vector<double>& ms) {
  state.counters["median_us"] = quantile(ms, 0.5) * 1000;
  state.counters["p10_us"] = quantile(ms, 0.1) * 1000;
  state.counters["p90_us"] = quantile(ms, 0.9) * 1000;
  state.counters["max_us"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()) * 1000;
}

// The request log of the sandbox grows with every request; start each run with it empty.
void fresh_sandbox(benchmark::State& state, int delay_ms) {
  admin("DELETE", "/_sandbox/requests");
  if (!delay_items(delay_ms)) state.SkipWithError("the sandbox did not take the fault");
}

// The program's way: xmlhttpget with the App's transport, pump and stop flag.
void xmlhttpget_loop(benchmark::State& state, int delay_ms) {
  fresh_sandbox(state, delay_ms);
  App& app = *test_app->app;
  const std::string url = item_url();
  std::vector<double> samples;
  samples.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::string answer = xmlhttpget(app, url, {}, {}, 30000);
    const auto t1 = Clock::now();
    if (answer.empty()) {
      state.SkipWithError(("no answer, statuskoodi " + app.statuskoodi).c_str());
      break;
    }
    benchmark::DoNotOptimize(answer);
    samples.push_back(ms_between(t0, t1));
    state.SetIterationTime(samples.back() / 1000);
  }
  delay_items(0);
  report(state, samples);
}

// The transport alone, without answer decoding: what xmlhttpget adds on top of libcurl.
void transport_loop(benchmark::State& state, int delay_ms) {
  fresh_sandbox(state, delay_ms);
  App& app = *test_app->app;
  HttpRequest rq;
  rq.url = item_url();
  std::vector<double> samples;
  samples.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto t0 = Clock::now();
    HttpAnswer a = app.xmlhttp->send(rq, app.pump(), app.stop_flag);
    const auto t1 = Clock::now();
    if (a.end != HttpAnswer::End::Complete || a.status != 200) {
      state.SkipWithError(("transport: " + a.error).c_str());
      break;
    }
    benchmark::DoNotOptimize(a);
    samples.push_back(ms_between(t0, t1));
    state.SetIterationTime(samples.back() / 1000);
  }
  delay_items(0);
  report(state, samples);
}

// The floor: one easy handle reused, blocking perform, the same address.
void libcurl_loop(benchmark::State& state, int delay_ms) {
  fresh_sandbox(state, delay_ms);
  CURL* c = curl_easy_init();
  std::string body;
  curl_easy_setopt(c, CURLOPT_URL, item_url().c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  std::vector<double> samples;
  samples.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    body.clear();
    const auto t0 = Clock::now();
    const CURLcode r = curl_easy_perform(c);
    const auto t1 = Clock::now();
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (r != CURLE_OK || status != 200) {
      state.SkipWithError(curl_easy_strerror(r));
      break;
    }
    samples.push_back(ms_between(t0, t1));
    state.SetIterationTime(samples.back() / 1000);
  }
  curl_easy_cleanup(c);
  delay_items(0);
  report(state, samples);
}

void BM_xmlhttpget(benchmark::State& s) { xmlhttpget_loop(s, 0); }
void BM_transport(benchmark::State& s) { transport_loop(s, 0); }
void BM_libcurl(benchmark::State& s) { libcurl_loop(s, 0); }
void BM_xmlhttpget_1ms(benchmark::State& s) { xmlhttpget_loop(s, 1); }
void BM_libcurl_1ms(benchmark::State& s) { libcurl_loop(s, 1); }

// The same with a pump that takes 1 ms, as the window's pump does when it refreshes the
// views and runs pending events: shows whether a pump run delays an answer already there.
void BM_xmlhttpget_1ms_pump1ms(benchmark::State& s) {
  test_app->pump.hook = [] {
    const auto until = Clock::now() + std::chrono::milliseconds(1);
    while (Clock::now() < until) {
    }
  };
  xmlhttpget_loop(s, 1);
  test_app->pump.hook = nullptr;
}

// A 500 ms answer: the pump records when it runs; the largest gap between two runs (the
// start and the return of the call count as runs) is how long the window went unserved.
void BM_pump_gap_500ms(benchmark::State& state) {
  fresh_sandbox(state, 500);
  App& app = *test_app->app;
  const std::string url = item_url();
  std::vector<Clock::time_point> runs;
  test_app->pump.hook = [&runs] { runs.push_back(Clock::now()); };
  std::vector<double> gaps;
  double largest = 0;
  double pumps = 0;
  for (auto _ : state) {
    runs.clear();
    runs.reserve(1000);
    runs.push_back(Clock::now());
    std::string answer = xmlhttpget(app, url, {}, {}, 30000);
    runs.push_back(Clock::now());
    if (answer.empty()) {
      state.SkipWithError("no answer");
      break;
    }
    for (size_t i = 1; i < runs.size(); ++i) {
      gaps.push_back(ms_between(runs[i - 1], runs[i]));
      largest = std::max(largest, gaps.back());
    }
    pumps += static_cast<double>(runs.size() - 2);
    state.SetIterationTime(std::chrono::duration<double>(runs.back() - runs.front()).count());
  }
  test_app->pump.hook = nullptr;
  delay_items(0);
  state.counters["max_gap_ms"] = largest;
  state.counters["median_gap_ms"] = quantile(gaps, 0.5);
  state.counters["p99_gap_ms"] = quantile(gaps, 0.99);
  state.counters["pumps_per_call"] =
      pumps / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

BENCHMARK(BM_xmlhttpget)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_transport)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_libcurl)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_xmlhttpget_1ms)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_libcurl_1ms)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_xmlhttpget_1ms_pump1ms)
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pump_gap_500ms)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  if (const char* o = std::getenv("VORKALO_BENCH_ORIGIN"); o && *o) {
    origin = o;
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
  } else {
    in_process = std::make_unique<tuvora_sandbox::Server>();
    in_process->seed("demo");
    if (in_process->start(0) == 0) {
      std::fprintf(stderr, "bench_net: the sandbox cannot listen on loopback\n");
      return 1;
    }
    origin = in_process->origin();
  }
  Deployment d;
  d.api_base = api_base();
  d.www_base = origin + "/tuvora/www/";
  d.maker_base = origin + "/maker/";
  d.open_route = "api";
  test_app = std::make_unique<TestApp>(d);
  if (!test_app->app->xmlhttp || !test_app->app->xmlhttp->ok()) {
    std::fprintf(stderr, "bench_net: the transport was not created\n");
    return 1;
  }
  std::fprintf(stderr, "bench_net: %s against %s\n", item_url().c_str(),
               in_process ? "the sandbox in this process" : "a separate sandbox");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  test_app.reset();
  if (in_process) in_process->stop();
  return 0;
}
