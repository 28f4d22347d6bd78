#include "win32/system/threads/CSignalImpl.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/registry/Services.h"

namespace ovra {
namespace {

TEST(CSignalImplTest, StaysSetUntilReset) {
  P<ISignal> signal = createSignal();
  EXPECT_FALSE(signal->isSet());
  EXPECT_FALSE(signal->wait(0));
  signal->set();
  EXPECT_TRUE(signal->isSet());
  EXPECT_TRUE(signal->wait(0));
  EXPECT_TRUE(signal->wait(-1)) << "a set signal releases every later waiter";
  signal->reset();
  EXPECT_FALSE(signal->isSet());
}

TEST(CSignalImplTest, AWaitEndsAtItsTimeOutWhenTheSignalIsNotSet) {
  P<ISignal> signal = createSignal();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(signal->wait(100));
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  EXPECT_GE(waited, 50) << "it waited";
}

// Time-outs that the 32 bits of the Windows wait cannot hold become its longest finite
// wait; cut to 32 bits they would become short waits or none at all.
TEST(CSignalImplTest, ATimeOutTooLongForWindowsBecomesTheLongestFiniteWait) {
  struct Case {
    int64_t milliseconds;
    uint32_t timeout;
  };
  const Case cases[] = {
      {-1, INFINITE},
      {-2, INFINITE},
      {INT64_MIN, INFINITE},
      {0, 0},
      {5, 5},
      {0xFFFFFFFELL, 0xFFFFFFFEu},
      {0xFFFFFFFFLL, 0xFFFFFFFEu},
      {0x100000005LL, 0xFFFFFFFEu},
      {INT64_MAX, 0xFFFFFFFEu},
  };
  for (const Case& c : cases)
    EXPECT_EQ(win32::CSignalImpl::waitTimeout(c.milliseconds), c.timeout) << c.milliseconds;

  // 2^32 + 50 ms must not end after 50 ms: the signal, set later, ends it.
  P<ISignal> signal = createSignal();
  std::thread setter([&] {
    Sleep(300);
    signal->set();
  });
  EXPECT_TRUE(signal->wait(0x100000032LL));
  setter.join();
}

struct Waiter {
  ISignal* signal;
  HANDLE entering;  // set right before the wait
  const std::atomic<bool>* setCalled;
  bool woke;
  bool wokeAfterSet;
};

DWORD WINAPI waitForTheSignal(LPVOID argument) {
  Waiter& waiter = *static_cast<Waiter*>(argument);
  SetEvent(waiter.entering);
  waiter.woke = waiter.signal->wait(-1);
  waiter.wokeAfterSet = waiter.setCalled->load();
  return 0;
}

// The waiters wait first and set wakes them: none comes back before it, all after it.
TEST(CSignalImplTest, SetReleasesEveryWaitingThread) {
  constexpr int kWaiters = 3;
  P<ISignal> signal = createSignal();
  std::atomic<bool> setCalled{false};
  // Static: a waiter that a broken signal never releases must not write to a gone stack.
  static Waiter waiters[kWaiters];
  HANDLE threads[kWaiters];
  for (int i = 0; i < kWaiters; ++i) {
    waiters[i] =
        Waiter{signal.get(), CreateEventW(nullptr, TRUE, FALSE, nullptr), &setCalled, false, false};
    threads[i] = CreateThread(nullptr, 0, &waitForTheSignal, &waiters[i], 0, nullptr);
    ASSERT_NE(threads[i], nullptr);
  }
  for (const Waiter& waiter : waiters)
    EXPECT_EQ(WaitForSingleObject(waiter.entering, 10000), WAIT_OBJECT_0);
  // A wait that works cannot end before set, so this only ever fails for a broken one;
  // by now the waiters are blocked in their waits.
  EXPECT_EQ(WaitForMultipleObjects(kWaiters, threads, FALSE, 200), WAIT_TIMEOUT)
      << "a waiter came back before set";

  setCalled = true;
  signal->set();
  EXPECT_EQ(WaitForMultipleObjects(kWaiters, threads, TRUE, 10000), WAIT_OBJECT_0)
      << "set did not release every waiter";
  for (int i = 0; i < kWaiters; ++i) {
    EXPECT_TRUE(waiters[i].woke) << "waiter " << i;
    EXPECT_TRUE(waiters[i].wokeAfterSet) << "waiter " << i;
    CloseHandle(threads[i]);
    CloseHandle(waiters[i].entering);
  }
}

}  // namespace
}  // namespace ovra
