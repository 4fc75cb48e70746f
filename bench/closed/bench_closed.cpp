// The closed listings window against the sandbox seeded with 2,000 closed listings: the
// whole fetch and fill with an empty listing cache and with a full one, the program's own
// processor time per listing (its thread only; the sandbox answers from other threads),
// the pump runs per listing, sorting the filled grid, and the page walk over growing input.
// VORKALO_BENCH_NETWORK=1: the sandbox serves https behind a link of 20 ms each way, one
// round of each fetch, and the fetches are set beside their floor (one round trip per
// request plus the sandbox's handling).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "listings/closed_listings.h"
#include "listings/tform5.h"
#include "network_sandbox.h"
#include "queue/tform1.h"
#include "server.h"
#include "test_app.h"

namespace {
constexpr int listings = 2000;
const bool network = [] {
  const char* v = std::getenv("VORKALO_BENCH_NETWORK");
  return v && *v && *v != '0';
}();
std::unique_ptr<bench_network::Sandbox> sandbox;
tuvora_sandbox::Server* server = nullptr;
std::unique_ptr<TestApp> test_app;

double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

App& app() {
  if (!test_app) {
    sandbox = bench_network::start(network);
    if (!sandbox) std::abort();
    server = sandbox->server.get();
    server->seed("bulk");
    test_app = std::make_unique<TestApp>(sandbox->deployment());
    test_app->clock.tick = 1000;
    test_app->clock.local = SystemClock().now();
    App& a = *test_app->app;
    a.form1().userid.text = "demo";
    a.form1().password.text = "demo";
    a.form1().apilogin();
  }
  return *test_app->app;
}

void fill(benchmark::State& state, bool warm) {
  App& a = app();
  TForm5& f = a.form5();
  f.Edit1.text = "0";
  f.Edit2.text = std::to_string(listings + 100);
  const std::string cache = a.data_folder + "cache";
  if (warm) f.xb5Click();  // fills the cache once
  double cpu = 0, floor = 0;
  int rows = 0;
  int pumps = 0, requests = 0, connections = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.results_unsaved = false;
    f.xb3Click();
    if (!warm) {
      std::filesystem::remove_all(cache);
      std::filesystem::create_directory(cache);
    }
    const int pump_before = test_app->pump.runs;
    server->clear_requests();
    state.ResumeTiming();
    const double c0 = thread_cpu_seconds();
    f.xb5Click();
    cpu += thread_cpu_seconds() - c0;
    state.PauseTiming();
    const bench_network::Floor fl =
        bench_network::floor_of(server->requests(), network, a.deployment().reads_in_flight);
    floor += fl.floor_ms;
    requests += fl.requests;
    connections += fl.connections;
    state.ResumeTiming();
    pumps += test_app->pump.runs - pump_before;
    rows = f.sg.row_count() - 1;
  }
  const double n = static_cast<double>(state.iterations()) * rows;
  state.counters["rows"] = rows;
  state.counters["cpu_ms_per_listing"] = n > 0 ? cpu * 1000 / n : 0;
  state.counters["pumps_per_listing"] = n > 0 ? pumps / n : 0;
  const double runs = static_cast<double>(state.iterations());
  state.counters["requests"] = requests / runs;
  state.counters["floor_ms"] = floor / runs;
  state.counters["connections"] = connections / runs;
  state.counters["in_flight"] = a.deployment().reads_in_flight;
}

void BM_FetchFillColdCache(benchmark::State& state) { fill(state, false); }
void BM_FetchFillWarmCache(benchmark::State& state) { fill(state, true); }
BENCHMARK(BM_FetchFillColdCache)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(network ? 1 : 2)
    ->UseRealTime();
BENCHMARK(BM_FetchFillWarmCache)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(network ? 1 : 3)
    ->UseRealTime();

void sort_by(benchmark::State& state, int item) {
  TForm5& f = app().form5();
  if (f.sg.row_count() < listings) {
    f.Edit2.text = std::to_string(listings + 100);
    f.xb5Click();
  }
  for (auto _ : state) {
    f.jarjestys.item_index = item;
    f.jarjestysChange();
    f.jarjestys.item_index = item ^ 1;  // the other direction, so every run sorts
    f.jarjestysChange();
  }
  state.counters["rows"] = f.sg.row_count() - 1;
}
void BM_SortByStartingPrice(benchmark::State& state) { sort_by(state, 4); }
void BM_SortByClosingTime(benchmark::State& state) { sort_by(state, 0); }
BENCHMARK(BM_SortByStartingPrice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByClosingTime)->Unit(benchmark::kMillisecond);

// Pages as the marketplace sends them, 50 listings of about 400 bytes each.
std::string pages(int count) {
  std::string out;
  for (int p = 0; p * 50 < count; ++p) {
    out += "{\"links\":[{\"rel\":\"self\",\"href\":\"/users/1/sales?page=" + std::to_string(p + 1) +
           "\"}],\"items\":[";
    for (int k = 0; k < 50 && p * 50 + k < count; ++k) {
      if (k) out += ",";
      out += "{\"links\":[{\"rel\":\"self\",\"href\":\"https://api/1.1/items/" +
             std::to_string(50000001 + p * 50 + k) + "\"}],\"title\":\"" + std::string(300, 'x') +
             "\",\"status\":\"closed\"}";
    }
    out += "],\"paging\":{}}";
  }
  return out;
}

void BM_PageWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string text = pages(n);
  for (auto _ : state) benchmark::DoNotOptimize(closed_listing_ids(text, 0, n));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(n);
}
BENCHMARK(BM_PageWalk)->RangeMultiplier(4)->Range(500, 32000)->Complexity(benchmark::oN);
}  // namespace

BENCHMARK_MAIN();
