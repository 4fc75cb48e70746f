#include "util/shared_library.h"

#include <gtest/gtest.h>

// Features whose library is missing or of another version must find out before they call it.
TEST(SharedLibrary, MissingLibrariesAndFunctionsAreReportedNotCalled) {
  SharedLibrary sane("libsane.so.1");
  ASSERT_TRUE(sane.loaded()) << sane.error();
  int (*init)(int*, void*) = nullptr;
  EXPECT_TRUE(sane.get("sane_init", init));
  EXPECT_NE(init, nullptr);
  void (*missing)() = nullptr;
  EXPECT_FALSE(sane.get("sane_no_such_call", missing));
  EXPECT_EQ(missing, nullptr);
  EXPECT_NE(sane.error().find("sane_no_such_call"), std::string::npos) << sane.error();

  SharedLibrary none("libvorkalo-not-there.so.9");
  EXPECT_FALSE(none.loaded());
  EXPECT_NE(none.error().find("libvorkalo-not-there.so.9"), std::string::npos) << none.error();
  EXPECT_FALSE(none.get("sane_init", init));
  EXPECT_EQ(init, nullptr);
}
