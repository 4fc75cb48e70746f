#pragma once
// Qt implementations of the platform services.
#include <QElapsedTimer>
#include <QWidget>
#include <functional>

#include "app/services.h"

class QtDialogs : public Dialogs {
 public:
  // The window that owns the boxes (the window the user works in); else the active one.
  std::function<QWidget*()> owner;
  std::function<void()> before_dialog;  // e.g. brings the views up to date
  DialogResult message(const std::string& text, DialogButtons buttons) override;
  bool input(const std::string& title, const std::string& prompt, std::string& value) override;
  FileDialogAnswer open_file(const FileDialogRequest& request) override;
  std::vector<std::string> open_files(const FileDialogRequest& request) override;
  FileDialogAnswer save_file(const FileDialogRequest& request) override;
  std::string choose_folder(const std::string& title, const std::string& start) override;
  void show_text(const std::string& caption, const std::string& heading,
                 const std::string& text) override;

 private:
  QWidget* parent() const;
};

class QtPump : public Pump {
 public:
  std::function<void()> refresh;  // brings the views up to date with their models
  void run() override;
  // Brings the views up to date when the last pumps left it for later (a dialog is about
  // to wait for the user over them).
  void flush();

 private:
  QElapsedTimer since_, events_;
  bool pending_ = false;
};

class QtShell : public Shell {
 public:
  void open(const std::string& target) override;
  bool open_document(const std::string& path) override;
  bool start_program(const std::string& path) override;
};

class QtClipboard : public Clipboard {
 public:
  std::string text() override;
  void set_text(const std::string& text) override;
};
