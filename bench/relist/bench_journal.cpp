// What a long run journal costs: the start of a publishing run (a queue list of 10 rows
// opened, which gives rows back from the journal, and the journal's check before the run)
// and a fetch of 200 closed listings from the sandbox in this process, with an empty
// journal, with 20,000 old entries (past their lifetime, of runs that never ended) and with
// 20,000 live entries of other lists and closed listings. Goal: within 10 % of empty.
//   bench_journal [ROUNDS]   (default 3; the median round is reported)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "listing/list_files.h"
#include "listing/listing_row.h"
#include "listing/run_journal.h"
#include "listings/tform5.h"
#include "manual_clock.h"
#include "queue/tform1.h"
#include "server.h"
#include "temp_dir.h"
#include "test_app.h"
#include "util/files.h"

namespace {
using Steady = std::chrono::steady_clock;
constexpr int entries = 20000;

double ms_since(Steady::time_point t) {
  return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

Grid queue_rows(int count, const std::string& prefix) {
  Grid g(col::Count, count + 1);
  setup_listing_grid(g);
  for (int r = 1; r <= count; ++r) {
    auto set = [&](int c, const std::string& v) { g.set_cell(c, r, v); };
    set(col::Title, prefix + std::to_string(r));
    set(col::Kpl, "1");
    set(col::OsastonId, "634");
    set(col::Aukioloaika, "7");
    set(col::Kuvaus, "<p>" + prefix + std::to_string(r) + "</p>");
    set(col::Tyyli, "1");
    set(col::Lahtohinta, "5");
    set(col::Korotus, "0.5");
    set(col::Kunto, "2");
    set(col::Ulkomaat, "0");
    set(col::Postinumero, "00100");
    set(col::Valitse, "x");
  }
  return g;
}

// A journal of `entries` entries of 100-row runs, half queue rows of other lists and half
// relistings of closed listings the fetch does not bring, timed days_ago.
std::string make_journal(const std::string& folder, double now, double days_ago) {
  ManualClock clock;
  clock.local = now - days_ago;
  RunJournal j(folder, &clock);
  const Grid rows = queue_rows(100, "Vanha kohde ");
  Grid closed = rows;
  for (int k = 0; k < entries; ++k) {
    const int r = 1 + k % 100;
    if (k % 100 == 0)
      j.start_run({folder + "lista" + std::to_string(k / 100) + ".vki", k % 200 != 0});
    closed.set_cell(col::Kohde, r, std::to_string(40000000 + k));
    j.created(k % 200 < 100 ? rows : closed, r, "", std::to_string(70000000 + k));
    if (k % 3) j.confirmed(std::to_string(70000000 + k));
  }
  std::string text;
  read_file(j.file(), text);
  return text;
}

struct Round {
  double start_ms = 0, fetch_ms = 0, restore_ms = 0;
  int fetched = 0;
};

Round one_round(tuvora_sandbox::Server& server, const std::string& journal_text) {
  Deployment d;
  d.api_base = server.api_base();
  d.www_base = server.www_base();
  d.maker_base = server.maker_base();
  TestApp t(d);
  t.clock.tick = 1000;
  t.clock.local = SystemClock().now();
  App& app = *t.app;
  if (!journal_text.empty()) write_file_atomic(RunJournal(app.data_folder).file(), journal_text);
  TForm1& f1 = app.form1();
  f1.userid.text = "demo";
  f1.password.text = "demo";
  f1.kirjaudu();
  const std::string list = app.data_folder + "kohdelistat/lista.vki";
  SimplSaveToFile(queue_rows(10, "Uusi kohde "), list);
  Round round;
  Steady::time_point at = Steady::now();
  f1.open_list_file(list);
  RunJournal(app.data_folder, &app.clock()).refusal();
  round.start_ms = ms_since(at);
  // One reading of the journal and giving back rows, as each list opened does.
  Grid rows = queue_rows(10, "Uusi kohde ");
  at = Steady::now();
  for (int k = 0; k < 20; ++k)
    RunJournal(app.data_folder, &app.clock()).restore(rows, {list, false});
  round.restore_ms = ms_since(at) / 20;

  f1.uusiminenClick();
  TForm5& f5 = app.form5();
  f5.Edit2.text = "200";
  at = Steady::now();
  f5.xb5Click();
  round.fetch_ms = ms_since(at);
  for (int r = 1; r < f5.sg.row_count(); ++r) round.fetched += !f5.sg.cell(col::Kohde, r).empty();
  return round;
}

void seed_closed(tuvora_sandbox::Server& server) {
  server.with_store([](tuvora_sandbox::Store& s) {
    const tuvora_sandbox::Id seller = s.user_by_name("demo")->id;
    for (int k = 1; k <= 200; ++k) {
      tuvora_sandbox::Item i;
      i.seller_id = seller;
      i.title = "Suljettu kohde " + std::to_string(k);
      i.description = "<p>" + i.title + "</p>";
      i.category_id = 1065;
      i.category_name = "Valaisimet";
      i.starting_price = k;
      i.minimum_increase = 0.5;
      i.postal_code = "33100";
      i.location = "Tampere";
      i.list_time = s.now() - 10 * 86400 - k * 60;
      i.closing_time = s.now() - 3 * 86400 - k * 60;
      s.add_item(i);
    }
    return 0;
  });
}
}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  tuvora_sandbox::Server server;
  if (!server.start(0)) {
    std::fprintf(stderr, "bench_journal: the sandbox did not start\n");
    return 1;
  }
  server.seed("demo");
  seed_closed(server);
  // The journals are made in memory-backed storage when there is some: every record is
  // synced, and only reading them is measured.
  TempDir disk_scratch;
  const std::string shm = "/dev/shm/bench_journal_" + std::to_string(::getpid()) + "/";
  const bool in_memory = create_folder(shm);
  struct Scratch {
    std::string folder;
    std::string fallback;
    const std::string& operator()() const { return folder.empty() ? fallback : folder; }
  } scratch_folder{in_memory ? shm : std::string(), disk_scratch.folder()};
  const double now = SystemClock().now();
  Steady::time_point made = Steady::now();
  const std::string old_text = make_journal(scratch_folder(), now, 10);
  delete_file(RunJournal(scratch_folder()).file());
  const std::string live_text = make_journal(scratch_folder(), now, 0.5);
  delete_file(RunJournal(scratch_folder()).file());
  delete_file(scratch_folder() + "ilmoitusajo.lukko");
  if (in_memory) ::rmdir(shm.c_str());
  std::printf("journals of %d entries: %zu and %zu bytes, made in %.0f ms\n", entries,
              old_text.size(), live_text.size(), ms_since(made));
  struct Kind {
    const char* name;
    const std::string* text;
  } kinds[] = {{"empty", nullptr}, {"20000 old", &old_text}, {"20000 live", &live_text}};
  Round medians[3];
  for (int k = 0; k < 3; ++k) {
    std::vector<Round> all;
    for (int n = 0; n < rounds; ++n)
      all.push_back(one_round(server, kinds[k].text ? *kinds[k].text : std::string()));
    auto median = [&](double Round::*field) {
      std::vector<double> v;
      for (const Round& r : all) v.push_back(r.*field);
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    medians[k].start_ms = median(&Round::start_ms);
    medians[k].fetch_ms = median(&Round::fetch_ms);
    medians[k].restore_ms = median(&Round::restore_ms);
    medians[k].fetched = all.back().fetched;
    std::printf(
        "%-11s run start %7.1f ms (%+.0f %%), one restore %6.1f ms, fetch of %d closed "
        "%7.0f ms (%+.0f %%)\n",
        kinds[k].name, medians[k].start_ms, 100 * (medians[k].start_ms / medians[0].start_ms - 1),
        medians[k].restore_ms, medians[k].fetched, medians[k].fetch_ms,
        100 * (medians[k].fetch_ms / medians[0].fetch_ms - 1));
  }
  return 0;
}
