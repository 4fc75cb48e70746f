/*
 * Records each message and input text in shown and each file request in file_requests, then
 * answers from the front of that call's own queue, using up one entry per call; an empty queue
 * gives Yes or Ok to a question, false to an input, and an empty answer to a file or folder
 * request.
 */
#include "scripted_dialogs.h"

DialogResult ScriptedDialogs::message(const std::string& text, DialogButtons buttons) {
  shown.push_back(text);
  // The hook runs after the text is recorded and before an answer is taken, so it sees this text
  // through last().
  if (while_shown) while_shown();
  if (!answers.empty()) {
    DialogResult r = answers.front();
    answers.pop_front();
    return r;
  }
  return buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoCancel
             ? DialogResult::Yes
             : DialogResult::Ok;
}

bool ScriptedDialogs::input(const std::string& title, const std::string& prompt,
                            std::string& value) {
  shown.push_back(title + "|" + prompt);
  if (inputs.empty()) return false;
  std::string a = inputs.front();
  inputs.pop_front();
  // The Escape entry is used up and reports Cancel, leaving value as it was.
  if (a == "\x1b") return false;
  value = a;
  return true;
}

FileDialogAnswer ScriptedDialogs::open_file(const FileDialogRequest& request) {
  file_requests.push_back(request);
  if (files.empty()) return {};
  FileDialogAnswer a = files.front();
  files.pop_front();
  return a;
}

std::vector<std::string> ScriptedDialogs::open_files(const FileDialogRequest& request) {
  file_requests.push_back(request);
  if (file_lists.empty()) return {};
  std::vector<std::string> a = file_lists.front();
  file_lists.pop_front();
  return a;
}

// Shares the files queue with open_file, so open and save answers are scripted in one order.
FileDialogAnswer ScriptedDialogs::save_file(const FileDialogRequest& request) {
  return open_file(request);
}

std::string ScriptedDialogs::choose_folder(const std::string&, const std::string&) {
  if (folders.empty()) return {};
  std::string f = folders.front();
  folders.pop_front();
  return f;
}

const std::string& ScriptedDialogs::last() const {
  // A static empty text gives last() a reference that outlives the call when nothing was shown.
  static const std::string none;
  return shown.empty() ? none : shown.back();
}
