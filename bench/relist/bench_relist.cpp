// The relisting run of 100 closed listings with three photo-like JPEG pictures each against
// the sandbox marketplace in this process: wall time of the run beside the sandbox's own
// handling of its requests, the longest stretch without a pump run, and the time the check
// of the pictures (inside the pictures folder, decodes as JPEG) takes of the run.
//   bench_relist [ROUNDS]   (default 3; the median round is reported)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "listing/listing_row.h"
#include "listings/tform5.h"
#include "pictures/bitmap.h"
#include "pictures/decode.h"
#include "pictures/jpeg_write.h"
#include "queue/tform1.h"
#include "server.h"
#include "test_app.h"
#include "util/files.h"

namespace {
using Steady = std::chrono::steady_clock;

// wall_ms is the whole run, server_ms is the sum of the sandbox's own handling times, check_ms is
// the picture check loop, requests counts what the sandbox received, and ok counts rows that
// finished with status OK.
struct Round {
  double wall_ms = 0, server_ms = 0, longest_gap_ms = 0, check_ms = 0;
  int requests = 0, ok = 0;
};

double ms_since(Steady::time_point t) {
  return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

// A photo-like picture: smooth colour with noise, about 60 kB as JPEG.
void prepare_pictures(const std::string& folder, int count) {
  // A linear congruential generator shared across all pictures, so each picture gets different
  // noise; its top 4 bits (0..15) are xored into every channel.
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
    // k / 3 gives the listing id and k % 3 + 1 the picture number: k = 0..2 gives
    // vki60000000_1.._3, and k = 299 gives vki60000099_3.
    write_jpeg(b, folder + "vki" + std::to_string(60000000 + k / 3) + "_" +
                      std::to_string(k % 3 + 1) + ".jpg");
  }
}

Round one_round(tuvora_sandbox::Server& server) {
  // The sandbox is reset and reseeded each round, so each round starts from the same server state.
  server.reset();
  server.seed("demo");
  Deployment d;
  d.api_base = server.api_base();
  d.www_base = server.www_base();
  d.maker_base = server.maker_base();
  TestApp t(d);
  t.clock.tick = 1000;
  t.clock.local = SystemClock().now();
  App& app = *t.app;
  const std::string pictures = app.data_folder + "ilmoitustenkuvat/";
  prepare_pictures(pictures, 300);
  app.form1().userid.text = "demo";
  app.form1().password.text = "demo";
  app.form1().kirjaudu();
  app.form1().uusiminenClick();
  TForm5& f = app.form5();
  Grid& g = f.sg;
  g.set_row_count(101);
  // Row r takes id 60000000 + r - 1, which matches the files; its Image cell names pictures _1 to
  // _5, and prepare_pictures writes _1 to _3.
  for (int r = 1; r <= 100; ++r) {
    auto set = [&](int c, const std::string& v) { g.set_cell(c, r, v); };
    const std::string id = std::to_string(60000000 + r - 1);
    set(col::Kohde, id);
    set(col::Title, "Suljettu " + std::to_string(r));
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
    set(col::Image, "vki" + id + "_1.jpg;vki" + id + "_2.jpg;vki" + id + "_3.jpg;vki" + id +
                        "_4.jpg;vki" + id + "_5.jpg");
    set(col::Valitse, "x");
  }
  Round round;
  // What the run's picture check does for each of the 300 files.
  const Steady::time_point check = Steady::now();
  // The check runs before the run's timer starts, so check_ms is measured apart from wall_ms; a
  // failing file is only reported and does not stop the loop.
  for (int k = 0; k < 300; ++k) {
    const std::string file = pictures + "vki" + std::to_string(60000000 + k / 3) + "_" +
                             std::to_string(k % 3 + 1) + ".jpg";
    std::string bytes;
    Bitmap b;
    if (!file_inside_folder(file, pictures) || !read_file(file, bytes) ||
        !decode_jpeg(bytes, b, max_decoded_pixels))
      std::fprintf(stderr, "bench_relist: %s does not pass\n", file.c_str());
  }
  round.check_ms = ms_since(check);

  // Clearing here keeps the login and setup requests out of the counts and sums below.
  server.clear_requests();
  Steady::time_point last = Steady::now();
  double gap = 0;
  // The hook records the longest interval between pump runs; last is set to start just before the
  // run, so the first gap counts from the click.
  t.pump.hook = [&] {
    const Steady::time_point now = Steady::now();
    gap = std::max(gap, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  };
  const Steady::time_point start = Steady::now();
  last = start;
  f.xb4Click();
  round.wall_ms = ms_since(start);
  round.longest_gap_ms = gap;
  // server_ms adds each request's duration_ms, which is the sandbox's own handling time.
  for (const auto& r : server.requests()) {
    round.server_ms += r.duration_ms;
    ++round.requests;
  }
  for (int r = 1; r <= 100; ++r) round.ok += g.cell(col::Tila, r) == "OK";
  return round;
}
}  // namespace

int main(int argc, char** argv) {
  // The round count is at least 1; a non-numeric argument gives 0 from atoi and so becomes 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  tuvora_sandbox::Server server;
  if (!server.start(0)) {
    std::fprintf(stderr, "bench_relist: the sandbox did not start\n");
    return 1;
  }
  std::vector<Round> all;
  for (int k = 0; k < rounds; ++k) {
    all.push_back(one_round(server));
    const Round& r = all.back();
    std::printf(
        "round %d: %d/100 relisted, %d requests, run %.0f ms, sandbox %.0f ms, ratio %.2f, "
        "picture check %.0f ms, longest pump gap %.1f ms\n",
        k + 1, r.ok, r.requests, r.wall_ms, r.server_ms, r.wall_ms / r.server_ms, r.check_ms,
        r.longest_gap_ms);
  }
  // Sorting by wall time makes the median the middle element; with an even count it is the upper
  // middle, for example index 2 of 4.
  std::sort(all.begin(), all.end(),
            [](const Round& a, const Round& b) { return a.wall_ms < b.wall_ms; });
  const Round& m = all[all.size() / 2];
  // The percentage shows how much of the median run's wall time the picture check would take.
  std::printf(
      "median: run %.0f ms over sandbox %.0f ms = %.2f; picture check %.0f ms (%.0f %% of the "
      "run); longest pump gap %.1f ms\n",
      m.wall_ms, m.server_ms, m.wall_ms / m.server_ms, m.check_ms, 100 * m.check_ms / m.wall_ms,
      m.longest_gap_ms);
  return 0;
}
