// The deals chart at scale: 10,000 deals over two years in the sold window's list, gathered
// per month and per week, and the chart window redrawn and painted offscreen from them.
//   bench_sales_chart [--benchmark_filter=...]     VORKALO_BENCH_DEALS sets the count (10000)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "sales/sales_chart.h"
#include "sales/tform8.h"
#include "test_app.h"
#include "ui/sales_chart_view.h"
#include "ui/view_hub.h"
#include "util/datetime.h"

namespace {
int deals() {
  const char* v = std::getenv("VORKALO_BENCH_DEALS");
  return v ? std::atoi(v) : 10000;
}

std::unique_ptr<TestApp> test_app;

// Deals every ~1.75 hours back from 1.12.2026: two years, prices up to 90 euros, a third
// paid, a third sent.
TForm8& window() {
  if (test_app) return test_app->app->form8();
  test_app = std::make_unique<TestApp>();
  TForm8& f = test_app->app->form8();
  const int n = deals();
  f.sg.set_row_count(n + 1);
  const DateTime end = encode_datetime({2026, 12, 1});
  for (int k = 0; k < n; ++k) {
    const int r = k + 1;
    const DateTime closing = end - k * (730.0 / n);
    f.sg.set_cell(sales::Kohde, r, std::to_string(50000000 + k));
    f.sg.set_cell(sales::Nimi, r, "Myyty kohde " + std::to_string(k));
    f.sg.set_cell(sales::Sulkeutunut, r, format_datetime("dd/mm/yyyy hh:nn:ss", closing));
    f.sg.set_cell(sales::Hinta, r, cents_text(100 + k * 37 % 9000));
    f.sg.set_cell(sales::Maksettu, r, k % 3 ? "x" : "");
    f.sg.set_cell(sales::Lahetetty, r, k % 3 == 2 ? "x" : "");
    f.sg.set_cell(sales::Tunnus, r, "ostaja" + std::to_string(k % 200) + "/" + std::to_string(k));
  }
  f.set_date_range_from_list();
  f.apply_sales_filter();
  return f;
}

void BM_Aggregate(benchmark::State& state) {
  TForm8& f = window();
  const SalesFilter all{0, 0, 99991231};
  const auto period = static_cast<ChartPeriod>(state.range(0));
  std::size_t bars = 0;
  for (auto _ : state) {
    const SalesChartData d = aggregate_sales(f.sg, all, period);
    bars = d.bars.size();
    benchmark::DoNotOptimize(bars);
  }
  state.counters["bars"] = static_cast<double>(bars);
}
BENCHMARK(BM_Aggregate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Opening the chart after a fetch: the figures gathered, the charts rebuilt and painted.
void BM_AggregateAndDraw(benchmark::State& state) {
  TForm8& f = window();
  ViewHub hub(*test_app->app);
  SalesChartView view(f, hub, nullptr);
  view.resize(900, 640);
  f.chart.jakso.item_index = static_cast<int>(state.range(0));
  for (auto _ : state) {
    f.chart.visible = false;
    f.chart.data = {};  // as after a fetch: the figures differ from those drawn
    f.kaavioClick();
    view.refresh();
    const QPixmap painted = view.grab();
    benchmark::DoNotOptimize(painted.cacheKey());
  }
  state.counters["bars"] = static_cast<double>(f.chart.data.bars.size());
}
BENCHMARK(BM_AggregateAndDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  test_app.reset();
  return 0;
}
