// The main function of the test programs, in place of GoogleTest's own.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/StartingThreads.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  testsupport::waitForStartingThreadsBeforeExit();
  // Each CTest entry runs its file's suites out of a program of many files: a filter
  // that selects nothing (a suite that the configure step did not find) is a failure,
  // not a pass.
  if (result == 0 && testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "no test matched the filter \"%s\"\n", GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  return result;
}
