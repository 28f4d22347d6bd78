// The main function of the test programs, in place of GoogleTest's own.
#include <gtest/gtest.h>

#include "tests/support/StartingThreads.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  testsupport::waitForStartingThreadsBeforeExit();
  return result;
}
