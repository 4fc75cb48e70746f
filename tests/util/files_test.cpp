#include "util/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "temp_dir.h"

namespace {
// read_file takes its size from the file system, so files whose size says nothing must
// still come whole: empty ones, and /proc files that report none.
TEST(Files, ReadFileTakesTheWholeFile) {
  TempDir dir;
  std::string big(300000, '\0');
  std::mt19937 random(7);
  for (char& c : big) c = static_cast<char>(random());
  std::ofstream(dir.folder() + "iso.jpg", std::ios::binary) << big;
  std::ofstream(dir.folder() + "tyhja", std::ios::binary);

  std::string bytes = "vanha";
  ASSERT_TRUE(read_file(dir.folder() + "iso.jpg", bytes));
  EXPECT_EQ(bytes, big);
  ASSERT_TRUE(read_file(dir.folder() + "tyhja", bytes));
  EXPECT_EQ(bytes, "");
  ASSERT_TRUE(read_file("/proc/self/status", bytes));
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
  EXPECT_EQ(bytes.back(), '\n');

  bytes = "vanha";
  EXPECT_FALSE(read_file(dir.folder() + "puuttuu", bytes));
  EXPECT_FALSE(read_file(dir.folder(), bytes));  // a folder
  EXPECT_EQ(bytes, "vanha");
}
}  // namespace
