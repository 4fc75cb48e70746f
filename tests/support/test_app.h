#pragma once
// An App with scripted services over a temporary data folder, for window-model tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "manual_clock.h"
#include "recording_browser.h"
#include "scripted_dialogs.h"
#include "scripted_scanner.h"
#include "temp_dir.h"

class CountingPump : public Pump {
 public:
  int runs = 0;
  std::function<void()> hook;  // e.g. presses a stop button
  void run() override {
    ++runs;
    if (hook) hook();
  }
};

class RecordingShell : public Shell {
 public:
  std::vector<std::string> opened;
  std::vector<std::string> started;
  void open(const std::string& target) override { opened.push_back(target); }
  // False: the desktop has no program for local files.
  bool documents_open = true;
  bool open_document(const std::string& path) override {
    opened.push_back(path);
    return documents_open;
  }
  // Runs when a program is started, as the started program would (e.g. confirm its start).
  std::function<void(const std::string& path)> on_start;
  bool start_program(const std::string& path) override {
    started.push_back(path);
    if (on_start) on_start(path);
    return true;
  }
};

class MemoryClipboard : public Clipboard {
 public:
  std::string value;
  std::string text() override { return value; }
  void set_text(const std::string& t) override { value = t; }
};

class FixedRandom : public StdRandom {};

struct TestApp {
  TempDir dir;
  ScriptedDialogs dialogs;
  CountingPump pump;
  ManualClock clock;
  FixedRandom random;
  RecordingShell shell;
  MemoryClipboard clipboard;
  RecordingBrowser browser;
  RecordingPrinting printing;
  ScriptedScanner scanner;
  std::unique_ptr<App> app;

  // Creates the App with its data folder in the temporary folder (VORKALO_DATA_DIR's way)
  // and, unless told otherwise, creates the windows.
  explicit TestApp(bool create = true);
  // The same with the given base addresses (the sandbox's); its data_dir is replaced.
  explicit TestApp(Deployment deployment, bool create = true);
  Services services();
};
