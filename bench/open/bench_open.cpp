// The open listings window against the sandbox with 1,000 more open listings of the demo
// seller: the whole fetch and fill over the API and over the website's own pages, sorting
// 5,000 rows by each kind of key, and the walks over a thousand listings' pages.
// VORKALO_BENCH_NETWORK=1: the sandbox serves https behind a link of 20 ms each way, one
// round of each fetch, and the fetches are set beside their floor (one round trip per
// request plus the sandbox's handling).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/app.h"
#include "listings/open_listings.h"
#include "listings/tform9.h"
#include "network_sandbox.h"
#include "queue/tform1.h"
#include "server.h"
#include "test_app.h"

namespace {
// Number of extra open listings added for the demo seller; the website walk also builds this many
// fragments.
constexpr int listings = 1000;
// Any non-empty value that does not start with '0' turns on the https sandbox behind the slow
// link.
const bool network = [] {
  const char* v = std::getenv("VORKALO_BENCH_NETWORK");
  return v && *v && *v != '0';
}();
std::unique_ptr<bench_network::Sandbox> sandbox;
tuvora_sandbox::Server* server = nullptr;
// Index 0 is the API route and index 1 the website route; each is made and logged in on first use
// and then kept, so later runs fetch without logging in again.
std::unique_ptr<TestApp> apps[2];

// The first call, for either route, starts the sandbox, seeds "demo" and adds the listings; it
// aborts if the sandbox cannot start.
App& app(bool website) {
  if (!server) {
    sandbox = bench_network::start(network);
    if (!sandbox) std::abort();
    server = sandbox->server.get();
    server->seed("demo");
    server->with_store([](tuvora_sandbox::Store& s) {
      const tuvora_sandbox::Id seller = s.user_by_name("demo")->id;
      const tuvora_sandbox::Time now = s.now();
      // Every third listing is a hybrid with a buy-now price, e.g. k=0 gives starting price 1,
      // buy-now 20, "hybrid"; k=1 gives price 2, no buy-now, "auction". Closing times fall 1 to 9
      // days ahead plus k seconds, so no two are equal.
      for (int k = 0; k < listings; ++k) {
        tuvora_sandbox::Item i;
        i.seller_id = seller;
        i.title = "Kirja nro " + std::to_string(k + 1);
        i.category_id = 687;
        i.starting_price = 1 + k % 50;
        i.minimum_increase = 0.5;
        i.buy_now_price = k % 3 == 0 ? 20 + k % 7 : 0;
        i.sale_method = k % 3 == 0 ? "hybrid" : "auction";
        i.postal_code = "33100";
        i.list_time = now - 86400;
        i.closing_time = now + 86400 * (1 + k % 9) + k;
        s.add_item(i);
      }
      return 0;
    });
  }
  std::unique_ptr<TestApp>& t = apps[website ? 1 : 0];
  if (!t) {
    Deployment d = sandbox->deployment();
    d.open_route = website ? "website" : "api";
    t = std::make_unique<TestApp>(d);
    t->clock.tick = 1000;
    t->clock.local = SystemClock().now();
    App& a = *t->app;
    a.form1().userid.text = "demo";
    a.form1().password.text = "demo";
    a.form1().kirjaudu();
  }
  return *t->app;
}

// Only xb5Click is timed; emptying the list, clearing the request log and computing the floor from
// the logged requests happen with timing paused.
void fetch(benchmark::State& state, bool website) {
  TForm9& f = app(website).form9();
  f.Edit2.text = "2000";
  int rows = 0, requests = 0, connections = 0;
  double floor = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.tyhjennalistaClick();
    server->clear_requests();
    state.ResumeTiming();
    f.xb5Click();
    state.PauseTiming();
    // Row 0 is the header.
    rows = f.sg9.row_count() - 1;
    const bench_network::Floor fl = bench_network::floor_of(server->requests(), network);
    floor += fl.floor_ms;
    requests += fl.requests;
    connections += fl.connections;
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["requests"] = requests / static_cast<double>(state.iterations());
  state.counters["floor_ms"] = floor / static_cast<double>(state.iterations());
  state.counters["connections"] = connections / static_cast<double>(state.iterations());
  // An inverted rate over rows times iterations: elapsed time per fetched listing.
  state.counters["us_per_listing"] =
      benchmark::Counter(static_cast<double>(rows) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_FetchApi(benchmark::State& state) { fetch(state, false); }
void BM_FetchWebsite(benchmark::State& state) { fetch(state, true); }
BENCHMARK(BM_FetchApi)->Unit(benchmark::kMillisecond)->Iterations(network ? 1 : 5)->UseRealTime();
BENCHMARK(BM_FetchWebsite)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(network ? 1 : 5)
    ->UseRealTime();

void BM_Sort5000(benchmark::State& state) {
  const int column = static_cast<int>(state.range(0));
  // One header row plus 5,000 data rows.
  Grid g(ocol::Count, 5001);
  for (int r = 1; r <= 5000; ++r) {
    // 7919 shares no factor with 5000, so r from 1 to 5000 gives each k from 0 to 4999 exactly
    // once in scrambled order, e.g. r=1 gives k=2919.
    const int k = r * 7919 % 5000;
    g.set_cell(ocol::Kohde, r, std::to_string(50000000 + k));
    g.set_cell(ocol::Title, r, "Kohde " + std::to_string(k));
    // For k=2919 this is "13.12 19:00" (2919 % 18 = 3, 2919 % 10 = 9).
    g.set_cell(ocol::Sulkeutuu, r,
               std::to_string(10 + k % 18) + ".12 1" + std::to_string(k % 10) + ":00");
    g.set_cell(ocol::HintaNyt, r, std::to_string(k % 500) + ".50");
  }
  for (auto _ : state) {
    // Ascending then descending, so each run reorders an already sorted grid.
    jarjesta9(g, column, true);
    jarjesta9(g, column, false);
  }
}
BENCHMARK(BM_Sort5000)
    ->Arg(ocol::Sulkeutuu)
    ->Arg(ocol::HintaNyt)
    ->Arg(ocol::Title)
    ->Unit(benchmark::kMillisecond);

// Each fragment links the listing twice and carries a price, bidder count, closing time and
// status; chunks are cut from the text and each is read with year 2024.
void BM_WebsiteWalk(benchmark::State& state) {
  std::string pages;
  for (int k = 0; k < listings; ++k) {
    const std::string id = std::to_string(50000000 + k);
    pages += "<div class=\"row-fluid item\"><a href=\"/kohteet/kirja/" + id +
             "\"><img src=\"https://k/1.jpg\"></a><a href=\"/kohteet/kirja/" + id +
             "\">Kirja</a><strong>1 234,50 &euro;</strong> 3 huutajaa <span "
             "class=\"closingtime\">12.3.2024 klo 14:00</span><span class=\"status\">Avoin</span>"
             "</div>\n";
  }
  // The paging block follows the last listing.
  pages += "<div class=\"paging\"></div>";
  for (auto _ : state)
    for (const ListingChunk& c : website_listing_chunks(pages, 0, listings))
      benchmark::DoNotOptimize(read_website_fragment(c.text, c.id, 2024));
  state.SetBytesProcessed(static_cast<long long>(pages.size()) * state.iterations());
}
BENCHMARK(BM_WebsiteWalk)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
