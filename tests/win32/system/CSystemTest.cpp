#include "win32/system/CSystem.h"

#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "streams/win32/IPathes.h"
#include "tests/support/DebugOutputCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestLibrary.h"
#include "tests/win32/system/MessagePump.h"
#include "win32/filesystem/IFileInformation.h"
#include "win32/filesystem/IFileTimes.h"
#include "win32/system/time/ITimeManager.h"
#include "win32/system/nativePathToURIViaSystem.h"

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

std::wstring text(const IURI& uri) {
  String out;
  uri.toString(out);
  return static_cast<const wchar_t*>(toWCharString(out)->data());
}

TEST(CSystemTest, NativePathToURIIsThePathConvertersAnswer) {
  P<ISystem> system = getSystem();
  for (const wchar_t* path : {L"C:\\dir\\a b.txt", L"C:\\dir\\", L"\\\\server\\share\\x"}) {
    const std::wstring expected = text(*getPathes()->nativePathToURI(String(path)));
    EXPECT_EQ(text(*system->nativePathToURI(String(path))), expected) << path;
    EXPECT_EQ(text(*nativePathToURIViaSystem(String(path))), expected) << path;
  }
}

TEST(CSystemTest, TheApplicationURIIsTheExecutablesFile) {
  P<CSystem> system = CSystem::create();
  wchar_t path[4096] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, path, 4096), 0u);
  P<IURI> application = system->getApplicationURI();
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(text(*application), text(*getPathes()->nativePathToURI(String(path))));
  EXPECT_TRUE(application->isScheme(String("file")));
  EXPECT_EQ(system->getApplicationURI(), application) << "the system's own URI, not a copy";
}

// Sets an environment variable for the life of the object, then puts back what was.
class EnvironmentVariable {
public:
  EnvironmentVariable(const wchar_t* name, const std::wstring& value) : name(name) {
    wchar_t old[32768];
    const DWORD length = GetEnvironmentVariableW(name, old, 32768);
    hadValue = length > 0 && length < 32768;
    if (hadValue) previous.assign(old, length);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~EnvironmentVariable() { SetEnvironmentVariableW(name, hadValue ? previous.c_str() : nullptr); }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
  const wchar_t* name;
  bool hadValue = false;
  std::wstring previous;
};

// Windows takes the temporary folder from TMP.
TEST(CSystemTest, TheTempFolderIsTheTemporaryPathAsAFolderURI) {
  P<ISystem> system = getSystem();
  wchar_t temp[MAX_PATH + 1] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
  EXPECT_EQ(text(*system->getTempFolder()), text(*getPathes()->nativePathToURI(String(temp))));

  testsupport::TempFolder folder;
  // A path that does not fit the first buffer (200 units).
  std::wstring longPath = folder.path();
  for (wchar_t c : {L'a', L'b', L'c'}) {
    longPath += L"\\" + std::wstring(70, c);
    ASSERT_TRUE(CreateDirectoryW(longPath.c_str(), nullptr));
  }
  ASSERT_GE(longPath.size(), 200u);
  for (const std::wstring& path : {folder.path(), folder.path() + L"\\", longPath}) {
    EnvironmentVariable tmp(L"TMP", path);
    P<IURI> uri = system->getTempFolder();
    EXPECT_TRUE(uri->isFolder()) << path;
    const std::wstring uriText = text(*uri);
    EXPECT_EQ(uriText.back(), L'/') << path;
    std::wstring withSeparator = path;
    if (withSeparator.back() != L'\\') withSeparator += L'\\';
    EXPECT_EQ(uriText, text(*getPathes()->nativePathToURI(String(withSeparator.c_str())))) << path;
  }
}

TEST(CSystemTest, TheLineSeparatorIsCarriageReturnLineFeed) {
  P<ISystem> system = getSystem();
  EXPECT_TRUE(system->getLineSeparator() == String("\r\n"));
  EXPECT_EQ(&system->getLineSeparator(), &system->getLineSeparator());
}

// The C runtime's generator is seeded with the multimedia timer's count at construction.
TEST(CSystemTest, MakingItSeedsTheRuntimesRandomNumbers) {
  srand(1);
  const DWORD before = timeGetTime();
  P<CSystem> system = CSystem::create();
  const DWORD after = timeGetTime();
  const int first = rand();
  bool seeded = false;
  for (DWORD seed = before; seed <= after && !seeded; ++seed) {
    srand(seed);
    seeded = rand() == first;
  }
  EXPECT_TRUE(seeded);
}

TEST(CSystemTest, TheFileTimesAreThoseOfTheFile) {
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\times.txt";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // 2001-02-03 02:44:03.082 UTC.
  const FILETIME written = {0x2B2EB100u, 0x01C08D8Bu};
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
  P<IFileTimes> times =
      getSystem()->getFileTimes(*getPathes()->nativePathToURI(String(path.c_str())));
  ASSERT_NE(times, nullptr);
  const int64_t expected =
      ((static_cast<int64_t>(written.dwHighDateTime) << 32 | written.dwLowDateTime) -
       94354848000000000LL) /
      10000;
  EXPECT_EQ(times->getLastWriteTime(), expected);

  P<IFileTimes> missing =
      getSystem()->getFileTimes(*getPathes()->nativePathToURI(String((path + L".gone").c_str())));
  EXPECT_EQ(missing->getLastWriteTime(), 0);
}

// "file" URIs are measured from their directory entry; other schemes go to the file-system
// manager, whose Windows file system serves "shellid" URIs.
TEST(CSystemTest, TheFileSizeIsThatOfTheFile) {
  testsupport::TempFolder folder;
  const std::wstring path = folder.path() + L"\\size #1 %.txt";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "eleven byte", 11, &written, nullptr);
  CloseHandle(file);
  P<IURI> uri = getPathes()->nativePathToURI(String(path.c_str()));
  EXPECT_EQ(getSystem()->getFileSize(*uri), 11);
  P<IFileInformation> information = getSystem()->getFileInformation(*uri);
  ASSERT_NE(information, nullptr);
  EXPECT_EQ(information->getFileSize(), 11);

  for (const std::wstring& missing : {path + L".gone", folder.path() + L"\\*.txt"}) {
    EXPECT_THROW(getSystem()->getFileSize(*getPathes()->nativePathToURI(String(missing.c_str()))),
                 CFileNotFoundError);
  }
  EXPECT_THROW(getSystem()->getFileSize(CURI(String(L"http://host/a.txt"))),
               CURITypeNotSupportedError);
}

using testsupport::threadWindowCount;

TEST(CSystemTest, DestroyingTheSystemTakesItsWindowsAlong) {
  const int before = threadWindowCount();
  P<CSystem> system = CSystem::create();
  EXPECT_EQ(threadWindowCount(), before + 2) << "the message window and the timer's window";
  system.reset();
  EXPECT_EQ(threadWindowCount(), before);

  // Released on another thread, the system leaves its windows to this one, which
  // destroys them as it dispatches its messages.
  system = CSystem::create();
  std::thread([&system] { system.reset(); }).join();
  EXPECT_TRUE(testsupport::pumpUntil([&] { return threadWindowCount() == before; }, 10000))
      << threadWindowCount() - before << " windows left";
}

// A worker that notes when it works; it may ask another thread to take the system's
// lock while it works, or throw.
class CTickWorker : public CObject, public virtual IWorker {
public:
  explicit CTickWorker(int32_t interval) : interval(interval) {}

  void work() override {
    ticks.push_back(testsupport::steadyMilliseconds());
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

  // The median and the lower quartile of the gaps between ticks (testsupport::tickGapAt).
  ULONGLONG medianGap() const { return testsupport::tickGapAt(ticks, 2); }
  ULONGLONG lowerQuartileGap() const { return testsupport::tickGapAt(ticks, 4); }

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
  ASSERT_TRUE(waitForTicks(*idle, 9));
  EXPECT_GE(idle->medianGap(), 85u);
  EXPECT_LT(idle->lowerQuartileGap(), 180u);

  P<CTickWorker> eager = makeWorker(5);
  system->addWorker(eager.get());
  EXPECT_EQ(system->getInterval(), 5);
  ASSERT_TRUE(waitForTicks(*eager, 15));
  EXPECT_GE(eager->medianGap(), 15u);
  EXPECT_LT(eager->lowerQuartileGap(), 80u);
  system->removeWorker(eager.get());

  P<CTickWorker> slow = makeWorker(250);
  P<CTickWorker> medium = makeWorker(100);
  system->addWorker(slow.get());
  system->addWorker(medium.get());
  EXPECT_EQ(system->getInterval(), 50);
  ASSERT_TRUE(waitForTicks(*slow, 10));
  EXPECT_GE(slow->medianGap(), 40u);
  EXPECT_LT(slow->lowerQuartileGap(), 95u);
  system->removeWorker(slow.get());
  system->removeWorker(medium.get());
  system->removeWorker(idle.get());
}

// Workers come and go on another thread every 30 ms, each change a new reckoning of the
// interval that leaves it as it was: the timer must not start its count again each time,
// or it never reaches a tick. The interval is long, so that a churning thread held up by
// a loaded machine lets no tick through either.
TEST(CSystemTest, WorkersComingAndGoingLeaveTheTimerTicking) {
  P<CSystem> system = CSystem::create();
  P<CTickWorker> steady = makeWorker(300);
  P<CTickWorker> passing = makeWorker(0);
  system->addWorker(steady.get());
  std::atomic<bool> done{false};
  std::thread churn([&] {
    while (!done) {
      system->addWorker(passing.get());
      Sleep(15);
      system->removeWorker(passing.get());
      Sleep(15);
    }
  });
  const bool ticked = waitForTicks(*steady, 5);
  done = true;
  churn.join();
  EXPECT_TRUE(ticked) << steady->ticks.size() << " ticks while the workers changed";
  system->removeWorker(steady.get());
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
  EXPECT_LT(worker->lowerQuartileGap(), 80u) << "back at the workers' interval";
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

DWORD WINAPI unloadLibrary(LPVOID library) {
  static_cast<testsupport::TestLibrary*>(library)->unload();
  return 0;
}

// A host loads the DLL, its first open makes the system object (and with it the hidden
// windows) on this thread, the host releases what it got and unloads the DLL from
// another thread, where the windows cannot be taken down. The DLL must stay, for the
// windows' messages still run its code.
TEST(CSystemTest, UnloadingTheModuleLeavesTheSystemsWindowsWorking) {
  const wchar_t* const name = L"system_probe.dll";
  testsupport::TestLibrary library(testsupport::besideTestProgram(name));
  auto ticks = library.function<int (*)()>("probeTicks");
  library.function<void (*)()>("probeFirstUse")();

  // The unload must not wait for this thread, which pumps no messages meanwhile; when
  // it does, pumping lets it end.
  HANDLE unloader = CreateThread(nullptr, 0, &unloadLibrary, &library, 0, nullptr);
  ASSERT_NE(unloader, nullptr);
  const bool returned = WaitForSingleObject(unloader, 10000) == WAIT_OBJECT_0;
  EXPECT_TRUE(returned) << "FreeLibrary waited for the windows' thread";
  if (!returned) {
    testsupport::pumpUntil([&] { return WaitForSingleObject(unloader, 0) == WAIT_OBJECT_0; },
                           20000);
  }
  CloseHandle(unloader);

  ASSERT_NE(GetModuleHandleW(name), nullptr) << "the module went while its windows live";
  const int before = ticks();
  EXPECT_TRUE(testsupport::pumpUntil([&] { return ticks() >= before + 3; }, 10000))
      << "the worker timer still ticks";
}

}  // namespace
}  // namespace ovra::win32
