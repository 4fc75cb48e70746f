#pragma once
// Publishing listings of a listing grid on the marketplace: the check of the marked rows,
// the form of one listing, its start and closing times, the per-row steps (create,
// pictures, publish), the probe of a listing left half done, and the summary. The main
// window's run and the relisting run both drive these.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "listing/run_journal.h"
#include "util/grid.h"
#include "util/helpers.h"

class App;

// What the seller's account allows; read from the settings window at the start of a run.
struct SellerServices {
  bool tuvoraplus = false;  // the marketplace's paid service
  int usertype = 0;         // 0 private, 1 company, 2 shop
  bool republish = false;   // "Tuvoran uusinta 5x" ticked
};
SellerServices seller_services(App& app, bool republish_ticked);

// The offer to download the pictures that marked rows know only by their addresses.
extern const char* const pictures_by_address_question;

// The marked-row check: the first failing test's message, or the empty text. Rows that
// pass the paid-service test lose their minimum feedback and identification demand when
// the service is off.
std::string tarkista_arvot(Grid& grid, bool tuvoraplus);
std::string tarkista_arvot(App& app, Grid& grid);

// The open-time choices of a run (main window or relisting window).
struct Schedule {
  int mode = 0;            // 0 each row's own, 1 one open time for all, 2 closing moment
  std::string baika;       // open time in days (modes 1, 2)
  int interval = 0;        // e3: seconds between consecutive closings
  int closing_day = 3;     // Cb index
  int closing_hour = 0;    // e1
  int closing_minute = 0;  // e2
  bool start_set = false;  // a later start time was set
  int start_day = 0;       // cb2 index
  int start_hour = 0;      // e4
  int start_minute = 0;    // e5
  // The day the day-list indexes count from (whole days of the program clock), so that a
  // run going on past midnight keeps the chosen dates; -1: today, whenever asked.
  int today = -1;
};

// "listTime" and "closingTime" of the row at bar position p. open_days_text is the row's
// "Aukioloaika" (mode 0) or baika, already clamped by tarkistaaukiolo.
struct ListingTimes {
  std::string list_time, closing_time;
};
ListingTimes listing_times(App& app, const Schedule& schedule, const std::string& open_days_text,
                           int position, bool capped);

// The create form of one row, fields in the marketplace's order.
void listing_fields(FormFields& fields, const Grid& grid, int row, const SellerServices& seller,
                    const ListingTimes& times);

// The new listing's id from a create answer (escapes decoded): the text after the first
// "/items" up to the next double quote, without quotes and slashes.
std::string new_item_id(const std::string& answer);

// The existing-listing probe: 1 published (waiting, open or already closed), 0 not there
// or unpublished (publish anew), 2 no answer (leave the row failed).
// With a title, a listing of another title counts as no answer (2): it is not this row's.
int loytyyko(App& app, const std::string& item_id, const std::string& title = {});

// The run summary text, and the summary shown (with the error-log offer when errors > 0).
// note is added when not empty (e.g. an expired sign-in).
std::string naytatulokset_text(int ok, int errors, std::uint32_t elapsed_ms);
// What the user is told when rows got their results back from the run journal, and of
// listings of an interrupted run that no row is any more; the empty text when nothing.
std::string restored_rows_text(const RestoreResult& result);
void naytatulokset(App& app, int ok, int errors, std::uint32_t elapsed_ms,
                   const std::string& note = {});

// The same listing's row after the grid may have changed during a request: rows are found
// again by their cells (the run's own columns aside), never by a remembered index.
class RowRef {
 public:
  RowRef(const Grid& grid, int row);
  // Rows that are listings of the marketplace are found by their listing number alone.
  static RowRef by_listing_number(const Grid& grid, int row);
  // The row's index now, or -1 when the row is gone.
  int locate(const Grid& grid);

 private:
  RowRef(const Grid& grid, int row, std::vector<int> columns);
  bool same(const Grid& grid, int row) const;
  std::vector<int> columns_;
  std::vector<std::string> cells_;
  int row_;
};

// One run over the marked rows of a grid. The window that drives it owns the progress
// panel; the run reports through the hooks.
struct PublishRun {
  PublishRun(App& a, Grid& g) : app(a), grid(g) {}
  App& app;
  Grid& grid;
  Schedule schedule;
  SellerServices seller;
  std::string category_text;  // the category list; ids stand in it as "c" + id + "="
  std::string api_base;
  int marked = 0;    // n
  int position = 0;  // bar position: marked rows handled
  int ok = 0;
  int errors = 0;
  bool signin_expired = false;  // a token renewal failed: later rows were not sent

  // What differs between the queue's run and the relisting run.
  std::string log_name = "Uusi kohde";  // names the run in its log lines
  // The open time of a row's text in days; unset: the main window's tarkistaaukiolo.
  std::function<std::string(const std::string&)> clamp_days;
  // Rows are closed listings: only rows with a listing number are published, and results
  // go to the row of that number.
  bool by_listing_number = false;
  // Every created listing goes through the journal before anything more is sent for it;
  // the row shows "Virhe!" and the new id from then until the publish is confirmed.
  RunJournal* journal = nullptr;
  std::string list_file;  // the list the rows came from, recorded with each listing
  // Called after a row's cells changed (new id, state).
  std::function<void()> row_changed;
  // Called when the run starts on a marked row (its index now).
  std::function<void(int row)> row_started;
  // Called when the bar position or the title changes.
  std::function<void(int position, const std::string& title)> progress;
  // Called after each row the run handled.
  std::function<void()> row_done;
  bool journal_failed = false;  // a journal record could not be written: the run stopped
  // Why the run did not start (another run holds the data folder, the journal is damaged
  // or cannot be written); nothing was sent. Shown instead of the summary.
  std::string refusal;
  // Rows another, interrupted run had made, given back before their create, and the runs
  // whose entries the rows now hold.
  std::vector<RestoredRow> restored;
  std::vector<std::string> adopted_runs;

  enum class RowEnd { Next, Stop };
  // Steps for one marked row (category, probe, create, pictures, publish).
  RowEnd publish_row(int row);
  // Every marked row in order until stop_flag; the counts stay in ok and errors.
  void run_rows();
  // The summary note for an expired sign-in or a journal that could not be written, or the
  // empty text.
  std::string note() const;

 private:
  void advance();
  void fail(RowRef& ref, const std::string& log_line, bool clear_id);
  RowRef ref_of(int row) const;
  // The row's picture files and their bytes, read once (empty when unreadable).
  bool picture_files(RowRef& ref, std::vector<std::string>& files, std::vector<std::string>& bytes);
  bool renew_token();
  void journal_warning();
  RowSource source() const;
  // Gives the rows what the journal holds for them from other runs.
  void take_back(int first_row, int last_row);
};
