#include "win32/system/CSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "streams/win32/IPathes.h"
#include "tests/support/DebugOutputCapture.h"
#include "tests/win32/system/MessagePump.h"
#include "win32/system/ITimeManager.h"

namespace ovra::win32 {
namespace {

// The creator makes a system object of its own, whether or not getSystem has made the
// process's one already.
TEST(CSystemTest, MakingItTurnsTheErrorDialogsOff) {
  SetErrorMode(0);
  P<ISystem> system = createSystem();
  const UINT mode = SetErrorMode(0);
  SetErrorMode(mode);
  EXPECT_EQ(mode & (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
            static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
}

TEST(CSystemTest, TheSystemObjectIsTheWindowsOne) {
  P<ISystem> system = getSystem();
  IWin32System* windows = castChecked<IWin32System>(system.get());
  ASSERT_NE(windows, nullptr);
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(windows->isNT(), info.dwPlatformId == VER_PLATFORM_WIN32_NT);
}

TEST(CSystemTest, UriToNativePathIsThePathConvertersAnswer) {
  P<ISystem> system = getSystem();
  const CURI file(String(L"file:///c:/dir/a%20b.txt"));
  const CURI other(String(L"x://h/p"));
  for (bool textForOtherSchemes : {false, true}) {
    for (const IURI* uri : {static_cast<const IURI*>(&file), static_cast<const IURI*>(&other)}) {
      EXPECT_TRUE(system->uriToNativePath(*uri, textForOtherSchemes) ==
                  getPathes()->uriToNativePath(*uri, textForOtherSchemes));
    }
  }
  EXPECT_TRUE(system->uriToNativePath(file, false) == String(L"c:\\dir\\a b.txt"));
  EXPECT_TRUE(system->uriToNativePath(other, true) == String(L"x://h/p"));
  EXPECT_TRUE(system->uriToNativePath(other, false)->isEmpty());
}

// A worker that notes when it works; it may ask another thread to take the system's
// lock while it works, or throw.
class CTickWorker : public CObject, public virtual IWorker {
public:
  explicit CTickWorker(int32_t interval) : interval(interval) {}

  void work() override {
    ticks.push_back(GetTickCount64());
    if (lockProbe) {
      // Another thread takes the system's lock: it would wait for the pass to end if
      // the pass held it while this worker works.
      auto other = std::async(std::launch::async, [this] { return lockProbe->getInterval(); });
      lockTakenMeanwhile = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
      other.wait();
    }
    if (throwError) throw CError(String("worker failed"), String(String::Null()));
  }
  int64_t getLastWorkTime() override { return 0; }
  int32_t getInterval() override { return interval; }
  void onAddedToManager(IWorkerManager*) override {}
  void onRemovedFromManager(IWorkerManager*) override { ++removals; }

  // The median time between two ticks, in milliseconds. A tick that comes late is
  // followed by one on schedule, so single gaps run short as well as long.
  ULONGLONG medianGap() const {
    std::vector<ULONGLONG> gaps;
    for (size_t i = 1; i < ticks.size(); ++i) gaps.push_back(ticks[i] - ticks[i - 1]);
    if (gaps.empty()) return 0;
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return gaps[gaps.size() / 2];
  }

  int32_t interval;
  std::vector<ULONGLONG> ticks;
  ISystem* lockProbe = nullptr;
  bool lockTakenMeanwhile = false;
  bool throwError = false;
  int removals = 0;
};

P<CTickWorker> makeWorker(int32_t interval) {
  return P<CTickWorker>::adopt(new CTickWorker(interval));
}

// Pumps until the worker has seen `count` passes; false after 20 s.
bool waitForTicks(const CTickWorker& worker, size_t count) {
  return testsupport::pumpUntil([&] { return worker.ticks.size() >= count; }, 20000);
}

// The worker timer follows the workers: every 100 ms without a wish, never more often
// than every 20 ms, else at the greatest common divisor. Single ticks come late under
// load (and the next one early), so the median gap over a run of ticks shows the
// interval.
TEST(CSystemTest, TheWorkerTimerFollowsTheWorkersIntervals) {
  P<CSystem> system = CSystem::create();
  P<CTickWorker> idle = makeWorker(0);
  system->addWorker(idle.get());
  EXPECT_EQ(system->getInterval(), 0);
  ASSERT_TRUE(waitForTicks(*idle, 6));
  EXPECT_GE(idle->medianGap(), 85u);

  P<CTickWorker> eager = makeWorker(5);
  system->addWorker(eager.get());
  EXPECT_EQ(system->getInterval(), 5);
  ASSERT_TRUE(waitForTicks(*eager, 15));
  EXPECT_GE(eager->medianGap(), 15u);
  EXPECT_LT(eager->medianGap(), 80u);
  system->removeWorker(eager.get());

  P<CTickWorker> slow = makeWorker(250);
  P<CTickWorker> medium = makeWorker(100);
  system->addWorker(slow.get());
  system->addWorker(medium.get());
  EXPECT_EQ(system->getInterval(), 50);
  ASSERT_TRUE(waitForTicks(*slow, 10));
  EXPECT_GE(slow->medianGap(), 40u);
  EXPECT_LT(slow->medianGap(), 95u);
  system->removeWorker(slow.get());
  system->removeWorker(medium.get());
  system->removeWorker(idle.get());
}

TEST(CSystemTest, TheWorkerTimerCanBeSwitchedOffAndOn) {
  P<CSystem> system = CSystem::create();
  P<CTickWorker> worker = makeWorker(20);
  system->addWorker(worker.get());
  ASSERT_TRUE(waitForTicks(*worker, 1));

  system->enableWorkerTimer(false);
  const size_t off = worker->ticks.size();
  testsupport::pumpFor(300);
  EXPECT_EQ(worker->ticks.size(), off);

  system->enableWorkerTimer(true);
  ASSERT_TRUE(waitForTicks(*worker, off + 5));
  EXPECT_LT(worker->medianGap(), 80u) << "back at the workers' interval";
  system->enableWorkerTimer(true);
  ASSERT_TRUE(waitForTicks(*worker, off + 6));
  system->removeWorker(worker.get());
}

TEST(CSystemTest, WorkersWorkWithoutTheSystemsLock) {
  P<CSystem> system = CSystem::create();
  P<CTickWorker> first = makeWorker(0);
  P<CTickWorker> second = makeWorker(0);
  system->addWorker(first.get());
  system->addWorker(second.get());
  second->lockProbe = system.get();
  const int64_t before = getTimeManager()->getTimeMs();
  system->work();
  EXPECT_TRUE(second->lockTakenMeanwhile);
  EXPECT_EQ(first->ticks.size(), 1u);
  EXPECT_GE(system->getLastWorkTime(), before);
  system->removeWorker(first.get());
  system->removeWorker(second.get());
}

TEST(CSystemTest, AWorkersExceptionStaysInTheTick) {
  P<CSystem> system = CSystem::create();
  P<CTickWorker> failing = makeWorker(20);
  failing->throwError = true;
  system->addWorker(failing.get());
  testsupport::DebugOutputCapture capture;
  ASSERT_TRUE(waitForTicks(*failing, 3));
  std::string output;
  for (const std::string& line : capture.lines()) output += line;
  EXPECT_NE(output.find("worker failed"), std::string::npos) << output;
  EXPECT_THROW(system->work(), CError);
  system->removeWorker(failing.get());
}

TEST(CSystemTest, DestroyingTheSystemRemovesItsWorkers) {
  P<CSystem> system = CSystem::create();
  P<CTickWorker> frail = makeWorker(0);
  P<CTickWorker> kept = makeWorker(0);
  system->addWorker(frail.get());
  system->addWorkerRetained(kept.get());
  EXPECT_EQ(kept->getReferenceCount(), 2);
  system.reset();
  EXPECT_EQ(frail->removals, 1);
  EXPECT_EQ(kept->removals, 1);
  EXPECT_EQ(kept->getReferenceCount(), 1);
}

}  // namespace
}  // namespace ovra::win32
