#include "core/registry/StartUpGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sync/IMutex.h"
#include "core/sync/Mutex.h"
#include "tests/support/TestLibrary.h"
#include "text/unicode/CUnicodeTables.h"

namespace ovra {
namespace {

// The process-wide lock and mutex factory are made by their first request, whenever it
// comes, so this program cannot tell whether loading made them: the exit-order probe
// watches the lock made for a request before start-up being the one start-up keeps.
// The name and the tables have no such fallback.
TEST(StartUpGlobalsTest, TheGlobalsAreMadeWhileTheModuleLoads) {
  EXPECT_TRUE(win32::getMessageWindowClassName() ==
              String(L"ovra.win32.CMessageWindow.WindowClass"));
  EXPECT_GT(CUnicodeTables::getCharCount(), 0);
  EXPECT_EQ(CUnicodeTables::toLower(0x41), 0x61u);
}

std::vector<std::string> unloadEvents;
void logEvent(const char* event) {
  unloadEvents.push_back(event);
}

TEST(StartUpGlobalsTest, UnloadTearsTheRegistryDownBeforeTheStartUpGlobals) {
  unloadEvents.clear();
  {
    testsupport::TestLibrary probe(testsupport::besideTestProgram(L"exit_order_probe.dll"));
    EXPECT_TRUE(probe.function<bool (*)()>("probeEarlyLockKept")())
        << "the lock made for a request before start-up was not the one kept";
    auto start = probe.function<void (*)(void (*)(const char*))>("probeStart");
    start(&logEvent);
    EXPECT_TRUE(unloadEvents.empty());
    probe.unload();
  }
  const std::vector<std::string> expected = {
      // The registry goes first, the singleton completed last first.
      "newest",
      // The observer's destructor still finds every start-up global, and its requests
      // to the registry are served: "newest" (released just before) is made anew by the
      // late registry, which never releases it.
      "observer: tables", "observer: name", "observer: lock", "observer: factory",
      "observer: string", "observer: early", "observer: newest made anew",
      // What the observer made in the teardown's registry goes right after it, before
      // the older singletons.
      "late", "early",
      // After the library's last release a late request is still served, not refused.
      "after: string", "after: singleton", "after: factory released", "after: lock"};
  EXPECT_EQ(unloadEvents, expected);
}

}  // namespace
}  // namespace ovra
