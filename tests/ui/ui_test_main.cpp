// One application object for every view test of the binary.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
