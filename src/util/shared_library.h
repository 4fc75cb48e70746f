#pragma once
// A system library opened when a feature first needs it rather than at program start:
// every library linked to the program is mapped and relocated before the first window.
#include <string>

class SharedLibrary {
 public:
  // Opens the library by its versioned name ("libsane.so.1"); loaded() tells whether it did.
  explicit SharedLibrary(const char* soname);
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // Why opening or the last lookup failed (the loader's text).
  const std::string& error() const { return error_; }

  // Looks a function up in the library or the libraries it depends on; null when missing.
  template <typename F>
  bool get(const char* name, F& out) {
    out = reinterpret_cast<F>(lookup(name));
    return out != nullptr;
  }

 private:
  void* lookup(const char* name);
  void* handle_ = nullptr;
  std::string error_;
};
