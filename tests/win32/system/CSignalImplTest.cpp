#include "win32/system/CSignalImpl.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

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
    waiters[i] = Waiter{signal.get(), CreateEventW(nullptr, TRUE, FALSE, nullptr), &setCalled,
                        false, false};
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
