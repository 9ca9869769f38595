// A main for the suites that need widgets: GoogleTest with a QApplication around it. Linked
// before gtest_main, so this main is the one used.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // CTest sets this too; a test run by hand must not need a display either.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
