#pragma once
// Browser and printing for window-model tests: pages load at once (or never, when stuck),
// scripts answer through a hook, and every call is recorded.
#include <functional>
#include <string>
#include <vector>

#include "app/services.h"

class RecordingBrowser : public Browser {
 public:
  struct Load {
    std::string kind;  // "html", "file", "editor", "blank"
    std::string content;
    std::vector<std::string> local_files;
  };
  std::vector<Load> loads;
  std::vector<std::string> scripts;
  bool editor_installed = true;
  bool stuck = false;  // loads never finish
  // Answers a script: false for an error. Unset: every script answers "true".
  std::function<bool(const std::string& script, std::string& answer)> answer;
  int focused = 0;

  void load_html(const std::string& html, const std::vector<std::string>& files) override {
    loads.push_back({"html", html, files});
  }
  void load_file(const std::string& path, const std::vector<std::string>& files) override {
    loads.push_back({"file", path, files});
  }
  EditorLoad load_editor() override {
    if (!editor_installed) return EditorLoad::not_installed;
    loads.push_back({"editor", "", {}});
    return EditorLoad::started;
  }
  void clear() override { loads.push_back({"blank", "", {}}); }
  bool loading() override { return stuck; }
  void start_script(const std::string& script) override {
    scripts.push_back(script);
    answer_text = "true";
    answer_ok = answer ? answer(script, answer_text) : true;
  }
  bool script_answered(std::string& text, bool& ok) override {
    text = answer_text;
    ok = answer_ok;
    return true;
  }
  void focus() override { ++focused; }

 private:
  std::string answer_text;
  bool answer_ok = true;
};

class RecordingPrinting : public Printing {
 public:
  std::vector<std::string> calls;
  void print() override { calls.emplace_back("print"); }
  void print_preview() override { calls.emplace_back("preview"); }
  void page_setup() override { calls.emplace_back("setup"); }
};
