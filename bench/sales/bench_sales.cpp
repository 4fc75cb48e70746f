// Sold deals at scale: the fetch of 10,000 deals (two requests each and one per buyer) from
// the in-process sandbox, then every sort choice and the filter over the fetched master grid.
//   bench_sales [--benchmark_filter=...]     VORKALO_BENCH_DEALS sets the count (10000)
// VORKALO_BENCH_NETWORK=1: https behind a link of 20 ms each way, the fetch set beside its
// floor; VORKALO_BENCH_RATE_LIMIT=R: the marketplace refuses beyond R requests a second.
// VORKALO_READS_IN_FLIGHT sets the reads in flight as for the program.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app.h"
#include "network_sandbox.h"
#include "queue/tform1.h"
#include "sales/tform8.h"
#include "server.h"
#include "test_app.h"

namespace {
const bool network = [] {
  const char* v = std::getenv("VORKALO_BENCH_NETWORK");
  return v && *v && *v != '0';
}();
std::unique_ptr<bench_network::Sandbox> sandbox;
tuvora_sandbox::Server* server = nullptr;
std::unique_ptr<TestApp> test_app;
int deals() {
  const char* v = std::getenv("VORKALO_BENCH_DEALS");
  return v ? std::atoi(v) : 10000;
}

TForm8& window() {
  if (!test_app) {
    sandbox = bench_network::start(network);
    if (!sandbox) std::abort();
    server = sandbox->server.get();
    server->with_store(
        [](tuvora_sandbox::Store& s) { tuvora_sandbox::seed_sales_bench(s, deals()); });
    Deployment d = sandbox->deployment();
    d.open_route = "api";
    test_app = std::make_unique<TestApp>(d);
    test_app->clock.tick = 1000;
    test_app->clock.local = SystemClock().now();
    TForm1& f1 = test_app->app->form1();
    f1.userid.text = "demo";
    f1.password.text = "demo";
    f1.kirjaudu();
  }
  return test_app->app->form8();
}

void fetch_all(TForm8& f) {
  f.XiButton5Click(false);
  f.Edit1.text = "0";
  f.Edit2.text = std::to_string(deals());
  f.fetch_sales();
  // Some deals paid, some sent, so the filters have work to do.
  for (int r = 1; r < f.sg.row_count(); ++r) {
    if (r % 3 == 0) f.sg.set_cell(sales::Maksettu, r, "x");
    if (r % 5 == 0) f.sg.set_cell(sales::Lahetetty, r, "1.2");
  }
}

void BM_fetch(benchmark::State& state) {
  TForm8& f = window();
  const char* limit = std::getenv("VORKALO_BENCH_RATE_LIMIT");
  server->set_rate_limit(limit ? std::atoi(limit) : 0);
  server->clear_requests();
  for (auto _ : state) fetch_all(f);
  server->set_rate_limit(0);
  const int in_flight = test_app->app->deployment().reads_in_flight;
  const bench_network::Floor fl = bench_network::floor_of(server->requests(), network, in_flight);
  state.counters["rows"] = f.sg.row_count() - 1;
  state.counters["requests"] = fl.requests;
  state.counters["floor_s"] = fl.floor_ms / 1000;
  state.counters["connections"] = fl.connections;
  state.counters["in_flight"] = in_flight;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024;
  if (f.sg.row_count() - 1 != deals()) state.SkipWithError("not every deal was fetched");
}
BENCHMARK(BM_fetch)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One sort choice of the window, then the filter (as the window does).
void BM_sort(benchmark::State& state) {
  TForm8& f = window();
  if (f.sg.row_count() < 3) fetch_all(f);
  f.huutaja.item_index = static_cast<int>(state.range(0));
  for (auto _ : state) f.huutajaChange();
  state.SetLabel(f.huutaja.items[static_cast<std::size_t>(state.range(0))]);
  state.counters["rows"] = f.sg.row_count() - 1;
}
BENCHMARK(BM_sort)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_filter(benchmark::State& state) {
  TForm8& f = window();
  f.ComboBox1.item_index = static_cast<int>(state.range(0));
  for (auto _ : state) f.apply_sales_filter();
  state.SetLabel(f.ComboBox1.items[static_cast<std::size_t>(state.range(0))]);
  state.counters["view_rows"] = f.sg2.row_count() - 1;
}
BENCHMARK(BM_filter)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
