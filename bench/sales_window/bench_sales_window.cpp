// The sold fetch of N deals (VORKALO_BENCH_DEALS, 10000) from the in-process sandbox, twice:
// the window model alone, as the core benchmark runs it, and the window shown with its views
// (offscreen), pumped as the program pumps. The CPU column is the window thread's time; the
// sandbox runs on threads of its own and shows only in process_cpu_s.
//   QT_QPA_PLATFORM=offscreen bench_sales_window [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app.h"
#include "queue/tform1.h"
#include "sales/tform8.h"
#include "server.h"
#include "test_app.h"
#include "ui/qt_services.h"
#include "ui/tform8_view.h"
#include "ui/view_hub.h"

namespace {
int deals() {
  const char* v = std::getenv("VORKALO_BENCH_DEALS");
  return v ? std::atoi(v) : 10000;
}

tuvora_sandbox::Server& server() {
  static tuvora_sandbox::Server s;
  static const bool started = [] {
    s.start(0);
    s.with_store([](tuvora_sandbox::Store& st) { tuvora_sandbox::seed_sales_bench(st, deals()); });
    return true;
  }();
  (void)started;
  return s;
}

std::unique_ptr<TestApp> signed_in_app() {
  tuvora_sandbox::Server& s = server();
  Deployment d;
  d.api_base = s.api_base();
  d.www_base = s.www_base();
  d.maker_base = s.maker_base();
  d.open_route = "api";
  auto t = std::make_unique<TestApp>(d);
  t->clock.tick = 1000;
  t->clock.local = SystemClock().now();
  TForm1& f1 = t->app->form1();
  f1.userid.text = "demo";
  f1.password.text = "demo";
  f1.kirjaudu();
  return t;
}

double process_cpu_s() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void fetch(TForm8& f, const std::function<void(const std::function<void()>&)>& run) {
  run([&f] { f.XiButton5Click(false); });
  f.Edit1.text = "0";
  f.Edit2.text = std::to_string(deals());
  // Straight to the fetch, as the core benchmark does: the field would cut 10000 to 9999.
  run([&f] { f.fetch_sales(); });
}

void report(benchmark::State& state, TForm8& f, double cpu0) {
  state.counters["rows"] = f.sg.row_count() - 1;
  state.counters["process_cpu_s"] = process_cpu_s() - cpu0;
  if (f.sg.row_count() - 1 != deals()) state.SkipWithError("not every deal was fetched");
}

// The window model alone: what the fetch itself costs.
void BM_fetch_core(benchmark::State& state) {
  auto t = signed_in_app();
  TForm8& f = t->app->form8();
  const double cpu0 = process_cpu_s();
  for (auto _ : state) fetch(f, [](const std::function<void()>& h) { h(); });
  report(state, f, cpu0);
}
BENCHMARK(BM_fetch_core)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same fetch started from the window's button, with its view shown and pumped.
void BM_fetch_window(benchmark::State& state) {
  auto t = signed_in_app();
  ViewHub hub(*t->app);
  hub.create_views();
  QtPump pump;
  pump.refresh = [&hub] { hub.refresh_all(); };
  t->pump.hook = [&pump] { pump.run(); };
  TForm1& f1 = t->app->form1();
  hub.handle([&] { f1.MyydytkohteetClick(); });
  auto* view = dynamic_cast<TForm8View*>(hub.view(6));
  if (!view || !view->isVisible()) {
    state.SkipWithError("the sold window did not show");
    return;
  }
  view->resize(1280, 800);
  QApplication::processEvents();
  TForm8& f = t->app->form8();
  const double cpu0 = process_cpu_s();
  for (auto _ : state) fetch(f, [&hub](const std::function<void()>& h) { hub.handle(h); });
  report(state, f, cpu0);
  state.counters["view_rows"] = view->grid()->model()->rowCount();
  t->pump.hook = nullptr;
  // Hidden before the views go, as the program hides its windows when it ends: a field
  // that loses the focus while its window is destroyed would still run its handler.
  hub.handle([&f] { f.visible = false; });
  QApplication::processEvents();
}
BENCHMARK(BM_fetch_window)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  server().stop();
  return 0;
}
