#include "tests/support/StartingThreads.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

DWORD WINAPI waitForEvent(void* event) {
  WaitForSingleObject(static_cast<HANDLE>(event), 10000);
  return 0;
}

// A thread that is made suspended has not started: the wait runs out until it is resumed,
// and ends once the thread runs, and again once it has ended.
TEST(StartingThreadsTest, WaitsForASuspendedThreadUntilItRuns) {
  ASSERT_TRUE(testsupport::waitForStartingThreads(5000));
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(nullptr, release);
  HANDLE thread = CreateThread(nullptr, 0, &waitForEvent, release, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(nullptr, thread);

  EXPECT_FALSE(testsupport::waitForStartingThreads(50));
  ResumeThread(thread);
  EXPECT_TRUE(testsupport::waitForStartingThreads(5000));

  SetEvent(release);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
  EXPECT_TRUE(testsupport::waitForStartingThreads(5000));
  CloseHandle(thread);
  CloseHandle(release);
}

}  // namespace
