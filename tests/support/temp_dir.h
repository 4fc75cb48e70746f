#pragma once
// A temporary folder removed with everything in it when the test ends.
#include <filesystem>
#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // The folder as a core text with a final "/".
  std::string folder() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};
