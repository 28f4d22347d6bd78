#include "core/registry/StartUpGlobals.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestLibrary.h"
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

std::string unloadLog;
void logLine(const char* line) {
  unloadLog += line;
  unloadLog += '|';
}

TEST(StartUpGlobalsTest, UnloadTearsTheRegistryDownBeforeTheStartUpGlobals) {
  unloadLog.clear();
  {
    testsupport::TestLibrary probe(testsupport::besideTestProgram(L"exit_order_probe.dll"));
    EXPECT_TRUE(probe.function<bool (*)()>("probeEarlyLockKept")())
        << "the lock made for a request before start-up was not the one kept";
    auto start = probe.function<void (*)(void (*)(const char*))>("probeStart");
    start(&logLine);
    EXPECT_EQ(unloadLog, "");
    probe.unload();
  }
  // The observer's destructor still found every start-up global, and its requests to
  // the registry were served: "newest" (released just before) was made anew by the late
  // registry, which never releases it, and "late" goes right after the observer. After
  // the library's last release a late request is still served, not refused.
  EXPECT_EQ(unloadLog,
            "newest|observer: tables name lock factory string early newest|late|early|"
            "after: served|");
}

}  // namespace
}  // namespace ovra
