// The publishing run of 100 listings with three prepared JPEG pictures each against the
// sandbox marketplace in this process: wall time of the run beside the sum of the sandbox's
// own handling times of the requests it received (goal: the program adds at most 20 %),
// and the longest stretch without a pump run (the stop button waits at most that long).
// --network: the sandbox serves https behind a link of 20 ms each way, and the run is set
// beside its floor, one round trip per request plus the sandbox's handling (goal: 1.15).
//   bench_publish [ROUNDS] [--network]   (default 3; the median round is reported)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "listing/listing_row.h"
#include "network_sandbox.h"
#include "pictures/bitmap.h"
#include "pictures/jpeg_write.h"
#include "queue/tform1.h"
#include "server.h"
#include "test_app.h"

namespace {
using Steady = std::chrono::steady_clock;

struct Round {
  double wall_ms = 0, server_ms = 0, floor_ms = 0, longest_gap_ms = 0;
  int requests = 0, ok = 0;
  double ratio() const { return wall_ms / floor_ms; }
};
bool network = false;

// A photo-like picture: smooth colour with noise, about 80 kB as JPEG.
void prepare_pictures(const std::string& folder, int count) {
  std::uint32_t state = 12345;
  for (int k = 0; k < count; ++k) {
    Bitmap b(800, 600);
    for (int y = 0; y < b.height; ++y) {
      std::uint8_t* p = b.row(y);
      for (int x = 0; x < b.width; ++x) {
        state = state * 1664525u + 1013904223u;
        const int n = static_cast<int>(state >> 28);
        p[3 * x] = static_cast<std::uint8_t>((x + k * 7) & 0xff) ^ n;
        p[3 * x + 1] = static_cast<std::uint8_t>((y * 2 + k) & 0xff) ^ n;
        p[3 * x + 2] = static_cast<std::uint8_t>(((x + y) / 3) & 0xff) ^ n;
      }
    }
    write_jpeg(b, folder + "kuva" + std::to_string(k) + ".jpg");
  }
}

Round one_round(bench_network::Sandbox& sandbox) {
  tuvora_sandbox::Server& server = *sandbox.server;
  server.reset();
  server.seed("demo");
  TestApp t(sandbox.deployment());
  t.clock.tick = 1000;
  t.clock.local = SystemClock().now();
  App& app = *t.app;
  TForm1& f = app.form1();
  const std::string pictures = app.data_folder + "ilmoitustenkuvat/";
  prepare_pictures(pictures, 300);
  f.userid.text = "demo";
  f.password.text = "demo";
  f.kirjaudu();
  Grid& g = f.sg;
  g.set_row_count(101);
  for (int r = 1; r <= 100; ++r) {
    auto set = [&](int c, const std::string& v) { g.set_cell(c, r, v); };
    set(col::Nro, std::to_string(r));
    set(col::Title, "Kohde " + std::to_string(r));
    set(col::Kpl, "1");
    set(col::OsastonId, "634");
    set(col::Aukioloaika, "7");
    set(col::Kuvaus, "<p>Kuvaus " + std::to_string(r) + "</p>");
    set(col::Tyyli, "1");
    set(col::Lahtohinta, "5");
    set(col::Korotus, "0.5");
    set(col::Kunto, "2");
    set(col::Ulkomaat, "0");
    set(col::Postinumero, "00100");
    set(col::Maksutavat, "100000");
    set(col::Toimitustavat, "100");
    const int k = (r - 1) * 3;
    set(col::Image, "kuva" + std::to_string(k) + ".jpg;kuva" + std::to_string(k + 1) + ".jpg;kuva" +
                        std::to_string(k + 2) + ".jpg");
    set(col::Valitse, "x");
  }
  server.clear_requests();
  Steady::time_point last = Steady::now();
  double gap = 0;
  t.pump.hook = [&] {
    const Steady::time_point now = Steady::now();
    gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  };
  const Steady::time_point start = Steady::now();
  last = start;
  f.ilmoitakohteetClick();
  Round round;
  round.wall_ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  round.longest_gap_ms = gap;
  const bench_network::Floor floor = bench_network::floor_of(server.requests(), network);
  round.server_ms = floor.handling_ms;
  round.floor_ms = floor.floor_ms;
  round.requests = floor.requests;
  for (int r = 1; r <= 100; ++r) round.ok += g.cell(col::Tila, r) == "OK";
  return round;
}
}  // namespace

int main(int argc, char** argv) {
  int rounds = 3;
  for (int k = 1; k < argc; ++k) {
    if (std::string(argv[k]) == "--network")
      network = true;
    else
      rounds = std::max(1, std::atoi(argv[k]));
  }
  const auto sandbox = bench_network::start(network);
  if (!sandbox) {
    std::fprintf(stderr, "bench_publish: the sandbox did not start\n");
    return 1;
  }
  if (network)
    std::printf("https behind a link of %d ms each way (round trip %d ms)\n",
                bench_network::latency_ms, 2 * bench_network::latency_ms);
  std::vector<Round> all;
  for (int k = 0; k < rounds; ++k) {
    all.push_back(one_round(*sandbox));
    const Round& r = all.back();
    std::printf(
        "round %d: %d/100 published, %d requests, run %.0f ms, sandbox %.0f ms, floor %.0f ms, "
        "ratio %.2f, longest pump gap %.1f ms\n",
        k + 1, r.ok, r.requests, r.wall_ms, r.server_ms, r.floor_ms, r.ratio(), r.longest_gap_ms);
  }
  std::sort(all.begin(), all.end(),
            [](const Round& a, const Round& b) { return a.ratio() < b.ratio(); });
  const Round& m = all[all.size() / 2];
  std::printf(
      "median: run %.0f ms over floor %.0f ms = %.2f (goal <= %s); longest pump gap %.1f ms "
      "(goal <= 50)\n",
      m.wall_ms, m.floor_ms, m.ratio(), network ? "1.15" : "1.20", m.longest_gap_ms);
  return 0;
}
