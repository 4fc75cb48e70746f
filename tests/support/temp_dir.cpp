/*
 * Makes a uniquely named folder under the system temporary folder and removes it and its contents
 * on destruction, ignoring errors.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <system_error>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vorkalo-test-XXXXXX").string();
  char* made = ::mkdtemp(pattern.data());
  path_ = made ? std::filesystem::path(made) : std::filesystem::temp_directory_path();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}
