#pragma once
// Dialogs for tests: records every text shown and answers from a queue. When the queue is
// empty a question is answered with its first button (OK or Yes) and an input with Cancel.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/services.h"

class ScriptedDialogs : public Dialogs {
 public:
  std::vector<std::string> shown;  // every message and question text, in order
  std::deque<DialogResult> answers;
  std::deque<std::string> inputs;  // answers to input boxes; "\x1b" means Cancel
  std::deque<FileDialogAnswer> files;
  std::deque<std::string> folders;
  std::vector<FileDialogRequest> file_requests;
  // Runs while a message box is up, as other windows' events do meanwhile.
  std::function<void()> while_shown;

  DialogResult message(const std::string& text, DialogButtons buttons) override;
  bool input(const std::string& title, const std::string& prompt, std::string& value) override;
  FileDialogAnswer open_file(const FileDialogRequest& request) override;
  FileDialogAnswer save_file(const FileDialogRequest& request) override;
  std::deque<std::vector<std::string>> file_lists;  // answers to open_files; empty = Cancel
  std::vector<std::string> open_files(const FileDialogRequest& request) override;
  std::string choose_folder(const std::string& title, const std::string& start) override;
  struct TextWindow {
    std::string caption, heading, text;
  };
  std::vector<TextWindow> text_windows;  // every text shown in a window of its own
  void show_text(const std::string& caption, const std::string& heading,
                 const std::string& text) override {
    text_windows.push_back({caption, heading, text});
  }

  const std::string& last() const;
};
