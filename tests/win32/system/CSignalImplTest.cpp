#include "win32/system/CSignalImpl.h"

#include <gtest/gtest.h>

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

TEST(CSignalImplTest, ReleasesAWaiterOnAnotherThread) {
  P<ISignal> signal = createSignal();
  bool woke = false;
  std::thread waiter([&] { woke = signal->wait(-1); });
  signal->set();
  waiter.join();
  EXPECT_TRUE(woke);
}

}  // namespace
}  // namespace ovra
