#include "core/sync/Mutex.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/errors/CException.h"
#include "core/sync/CMutexLock.h"
#include "tests/support/StartingThreads.h"
#include "tests/support/StringConversions.h"
#include "text/String.h"

namespace ovra {
namespace {

using testsupport::narrow;

// Runs `body` on another thread and waits for it.
template <class F>
void onOtherThread(F body) {
  std::thread thread(body);
  thread.join();
}

TEST(MutexTest, LocalTryLockIsRecursiveAndNeverWaits) {
  P<IMutex> mutex = createMutex();
  ASSERT_TRUE(mutex->tryLock(0));
  EXPECT_TRUE(mutex->tryLock(0));  // recursive

  DWORD start = GetTickCount();
  bool other = true;
  onOtherThread([&] { other = mutex->tryLock(5000); });
  EXPECT_FALSE(other);
  EXPECT_LT(GetTickCount() - start, 4000u) << "tryLock of a local mutex waited";

  mutex->unlock();
  onOtherThread([&] { other = mutex->tryLock(0); });
  EXPECT_FALSE(other) << "one unlock of two released the lock";
  mutex->unlock();
  onOtherThread([&] {
    other = mutex->tryLock(0);
    if (other) mutex->unlock();
  });
  EXPECT_TRUE(other);
}

TEST(MutexTest, ScopedLockUnlocksWhenAnExceptionPasses) {
  P<IMutex> mutex = createMutex();
  try {
    CMutexLock lock(mutex);
    throw std::runtime_error("inside");
  } catch (const std::runtime_error&) {
  }
  bool other = false;
  onOtherThread([&] {
    other = mutex->tryLock(0);
    if (other) mutex->unlock();
  });
  EXPECT_TRUE(other);
}

std::string uniqueName() {
  static int serial = 0;
  return "qbvntest-mutex-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
}

String uniqueMutexName() {
  return String::copyOf(uniqueName().c_str());
}

TEST(MutexTest, ANamedMutexThatCannotBeMadeThrows) {
  // The name belongs to an event, so no mutex of that name can be made or opened.
  const std::string name = uniqueName();
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(event, nullptr);
  try {
    getMutexFactory()->createGlobalMutex(String::copyOf(name.c_str()));
    ADD_FAILURE() << "no CException";
  } catch (const CException& e) {
    EXPECT_EQ(narrow(e.getDescription()), "Error createing global mutex " + name);
    EXPECT_TRUE(e.getTitle()->isNull());
  }
  CloseHandle(event);
}

TEST(MutexTest, NamedMutexesOfOneNameExcludeEachOther) {
  String name = uniqueMutexName();
  P<IMutex> first = getMutexFactory()->createGlobalMutex(name);
  P<IMutex> second = getMutexFactory()->createGlobalMutex(name);

  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  auto worker = [&](P<IMutex> mutex) {
    for (int i = 0; i < 200; ++i) {
      CMutexLock lock(mutex);
      if (inside.fetch_add(1) != 0) ++overlaps;
      Sleep(0);
      inside.fetch_sub(1);
    }
  };
  std::thread a(worker, first);
  std::thread b(worker, second);
  a.join();
  b.join();
  EXPECT_EQ(overlaps.load(), 0);

  first->lock();
  bool other = true;
  onOtherThread([&] { other = second->tryLock(50); });
  EXPECT_FALSE(other) << "tryLock of a held named mutex succeeded";
  first->unlock();
}

// This test program, started again with this argument and a name, takes the named
// mutex in a process of its own (see main).
const char kHoldArgument[] = "--hold-named-mutex";

int holdNamedMutex(const std::string& name) {
  HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, (name + "-held").c_str());
  HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, (name + "-release").c_str());
  if (!held || !release) return 2;
  P<IMutex> mutex = getMutexFactory()->createGlobalMutex(String::copyOf(name.c_str()));
  mutex->lock();
  SetEvent(held);
  WaitForSingleObject(release, 60000);
  // Ends without unlocking, so the mutex is left abandoned.
  return 0;
}

TEST(MutexTest, NamedMutexesOfOneNameExcludeEachOtherAcrossProcesses) {
  const std::string name = uniqueName();
  HANDLE held = CreateEventA(nullptr, TRUE, FALSE, (name + "-held").c_str());
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, (name + "-release").c_str());
  ASSERT_TRUE(held && release);
  P<IMutex> mutex = getMutexFactory()->createGlobalMutex(String::copyOf(name.c_str()));

  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::string arguments = std::string(kHoldArgument) + " " + name;
  std::wstring commandLine =
      L"\"" + std::wstring(self) + L"\" " + std::wstring(arguments.begin(), arguments.end());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));

  HANDLE waits[2] = {held, process.hProcess};
  const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, 60000);
  EXPECT_EQ(woke, WAIT_OBJECT_0) << "the other process did not take the mutex";
  if (woke == WAIT_OBJECT_0) {
    EXPECT_FALSE(mutex->tryLock(100)) << "tryLock of a mutex another process holds succeeded";
  }
  SetEvent(release);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  EXPECT_EQ(exitCode, 0u);

  // The other process ended while holding the mutex: lock takes it over without an error.
  EXPECT_NO_THROW(mutex->lock());
  mutex->unlock();
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(release);
  CloseHandle(held);
}

TEST(MutexTest, AnAbandonedNamedMutexIsTakenOver) {
  String name = uniqueMutexName();
  P<IMutex> mutex = getMutexFactory()->createGlobalMutex(name);
  // The owning thread ends without unlocking.
  onOtherThread([&] { mutex->lock(); });
  EXPECT_TRUE(mutex->tryLock(1000));
  mutex->unlock();

  onOtherThread([&] { mutex->lock(); });
  EXPECT_NO_THROW(mutex->lock());
  mutex->unlock();
}

TEST(MutexTest, TheProcessWideObjectsAreMadeOnce) {
  // Copies, not references to the cells: a later call that made a new object would
  // store it in the same cell, and a reference would follow it there.
  const P<IMutex> lock = getGlobalMutex();
  const P<IMutexFactory> factory = getMutexFactory();
  ASSERT_NE(lock.get(), nullptr);
  ASSERT_NE(factory.get(), nullptr);
  EXPECT_EQ(getGlobalMutex().get(), lock.get());
  EXPECT_EQ(getMutexFactory().get(), factory.get());
}

}  // namespace
}  // namespace ovra

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == ovra::kHoldArgument)
    return ovra::holdNamedMutex(argv[2]);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  testsupport::waitForStartingThreadsBeforeExit();
  return result;
}
