// A 10,000-line CSV whose first record never closes (one stray quote), and deleting every
// second row of a 10,000-row queue with 1-4 kB descriptions: both grow linearly with size.
#include <benchmark/benchmark.h>

#include <string>

#include "listing/list_files.h"
#include "listing/listing_row.h"

namespace {
// The quote after "24" is never closed, so every later line is read inside that open field; the
// text is built once, outside the timed loop.
void StrayQuoteCsv(benchmark::State& state) {
  std::string text = "Kohteen nimi,Kpl\r\nTelevisio 24\",1\r\n";
  for (int i = 0; i < state.range(0); ++i) text += "Kohde " + std::to_string(i) + ",1\r\n";
  for (auto _ : state) {
    // A fresh grid for each iteration, so every load starts from the same empty state.
    Grid g(col::Count, 2);
    setup_listing_grid(g);
    bool book = false;
    benchmark::DoNotOptimize(load_csv(g, text, book));
  }
}
BENCHMARK(StrayQuoteCsv)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void DeleteEverySecondRow(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Grid g(col::Count, 2);
    setup_listing_grid(g);
    g.set_row_count(rows + 1);
    for (int r = 1; r <= rows; ++r) {
      g.set_cell(col::Title, r, "Kohde " + std::to_string(r));
      // Descriptions cycle with r % 4: row 1 has 2000 characters, row 2 has 3000, row 3 has 4000
      // and row 4 has 1000.
      g.set_cell(col::Kuvaus, r, std::string(1000 + (r % 4) * 1000, 'x'));
      // Only odd rows are marked, so one call removes 5000 of 10000 rows.
      if (r % 2) g.set_cell(col::Valitse, r, "x");
    }
    state.ResumeTiming();
    DeleteMarkedRows(g, col::Valitse);
    benchmark::DoNotOptimize(g.row_count());
  }
}
BENCHMARK(DeleteEverySecondRow)->Arg(10000)->Unit(benchmark::kMillisecond);

void DeleteRowsOneByOne(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Grid g(col::Count, 2);
    setup_listing_grid(g);
    g.set_row_count(rows + 1);
    for (int r = 1; r <= rows; ++r) g.set_cell(col::Kuvaus, r, std::string(2000, 'x'));
    state.ResumeTiming();
    // Goes from the bottom up in steps of 2 (9999, 9997, ..., 1), so a deletion never shifts a row
    // still waiting to be deleted; that is 5000 separate calls.
    for (int r = rows - 1; r >= 1; r -= 2) DeleteRow(g, r);
    benchmark::DoNotOptimize(g.row_count());
  }
}
BENCHMARK(DeleteRowsOneByOne)->Arg(10000)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
