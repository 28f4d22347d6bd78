#include "win32/system/threads/CThreadManager.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "core/errors/CError.h"
#include "core/registry/Services.h"
#include "core/sync/CThreadLocalStorage.h"
#include "tests/support/CCounted.h"
#include "tests/support/LifeCounter.h"
#include "win32/system/Callback.h"
#include "win32/system/threads/ISignal.h"
#include "win32/system/threads/IThread.h"

namespace ovra {
namespace {

using testsupport::CCounted;
using testsupport::LifeCounter;

TEST(CThreadManagerTest, TellsTheCallingThreadsId) {
  P<IThreadManager> threads = getThreadManager();
  EXPECT_EQ(threads->getCurrentThreadId(), static_cast<uint64_t>(GetCurrentThreadId()));
  uint64_t other = 0;
  DWORD otherWin32 = 0;
  std::thread thread([&] {
    other = threads->getCurrentThreadId();
    otherWin32 = GetCurrentThreadId();
  });
  thread.join();
  EXPECT_EQ(other, static_cast<uint64_t>(otherWin32));
  EXPECT_NE(other, threads->getCurrentThreadId());
}

TEST(CThreadManagerTest, SleepSuspendsTheCallingThread) {
  // A steady clock, not GetTickCount: under Wine the tick count can lag far behind while
  // the machine is busy.
  const auto start = std::chrono::steady_clock::now();
  getThreadManager()->sleep(60);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count(), 40);
}

// A thread body: keeps an object in thread-local storage and waits for its go.
class CBody : public CCounted {
public:
  explicit CBody(LifeCounter* lives) : CCounted(lives), lives(lives), go(createSignal()) {}

  static void run(void* argument) {
    CBody* self = static_cast<CBody*>(argument);
    self->threadId = GetCurrentThreadId();
    self->go->wait(-1);
    getThreadLocalStorage()->setObject(CCounted::create(self->lives).get());
  }

  LifeCounter* lives;
  P<ISignal> go;
  DWORD threadId = 0;
};

Callback callbackFor(CBody* body, bool holding) {
  Callback callback;
  callback.object = PFrail<IBase>(body, holding);
  callback.function = &CBody::run;
  callback.argument = body;
  return callback;
}

TEST(CThreadManagerTest, AThreadRunsItsBodyAndDropsItsStorageAtTheEnd) {
  LifeCounter lives;
  P<CBody> body = P<CBody>::adopt(new CBody(&lives));
  P<IThread> thread = getThreadManager()->createThread(callbackFor(body.get(), true));
  try {
    thread->join(10);
    ADD_FAILURE() << "join returned before the body did";
  } catch (const CError& e) {
    EXPECT_TRUE(e.getDescription() == String("timeout for thread join reached"));
  }
  body->go->set();
  thread->join(0);
  EXPECT_NE(body->threadId, GetCurrentThreadId());
  // The object the body kept in thread-local storage went with the thread's record.
  EXPECT_EQ(lives.destroyed(), 1);
  thread->join(-1);
  thread->join(5);
  // The ended thread may still hold the thread object, and with it the body, for a
  // moment after its finished signal: the counter must outlive the body.
  thread = nullptr;
  body = nullptr;
  for (int i = 0; i < 500 && lives.destroyed() < 2; ++i) Sleep(10);
  EXPECT_EQ(lives.destroyed(), 2);
}

TEST(CThreadManagerTest, ARunningThreadKeepsItselfAndAHeldBodyAlive) {
  LifeCounter lives;
  CBody* body = new CBody(&lives);
  P<ISignal> go = body->go;
  P<IThread> thread = getThreadManager()->createThread(callbackFor(body, true));
  body->release();  // the callback's reference keeps it
  thread = nullptr;
  go->set();
  // The thread object, and with it the body, goes when the thread ends.
  for (int i = 0; i < 500 && lives.destroyed() < 2; ++i) Sleep(10);
  EXPECT_EQ(lives.destroyed(), 2);
}

// A body that notes its thread's id, then waits until it is let go.
struct CParkedBody : public CCounted {
  CParkedBody() : started(createSignal()), go(createSignal()) {}
  static void run(void* argument) {
    CParkedBody* self = static_cast<CParkedBody*>(argument);
    self->threadId = GetCurrentThreadId();
    self->isMain = getThreadManager()->isMainThread();
    self->started->set();
    self->go->wait(-1);
    if (self->throwAtEnd) {
      getThreadLocalStorage()->setObject(CCounted::create(self->lives).get());
      throw CError(String("the body failed"), String(String::Null()));
    }
  }
  P<ISignal> started;
  P<ISignal> go;
  DWORD threadId = 0;
  bool isMain = true;
  bool throwAtEnd = false;
  LifeCounter* lives = nullptr;
};

P<IThread> startParked(const P<CParkedBody>& body) {
  Callback callback;
  callback.object = PFrail<IBase>(body.get(), true);
  callback.function = &CParkedBody::run;
  callback.argument = body.get();
  P<IThread> thread = getThreadManager()->createThread(callback);
  EXPECT_TRUE(body->started->wait(10000));
  return thread;
}

TEST(CThreadManagerTest, PriorityLevelsMapToTheWindowsPriorities) {
  P<CParkedBody> body = P<CParkedBody>::adopt(new CParkedBody());
  P<IThread> thread = startParked(body);
  HANDLE handle = OpenThread(THREAD_QUERY_INFORMATION, FALSE, body->threadId);
  ASSERT_NE(handle, nullptr);
  struct Case {
    int32_t level;
    int priority;
  };
  const Case cases[] = {
      {0, THREAD_PRIORITY_IDLE},         {1, THREAD_PRIORITY_LOWEST},
      {2, THREAD_PRIORITY_BELOW_NORMAL}, {4, THREAD_PRIORITY_ABOVE_NORMAL},
      {5, THREAD_PRIORITY_HIGHEST},      {6, THREAD_PRIORITY_TIME_CRITICAL},
      {3, THREAD_PRIORITY_NORMAL},       {7, THREAD_PRIORITY_NORMAL},
      {-1, THREAD_PRIORITY_NORMAL},      {INT32_MIN, THREAD_PRIORITY_NORMAL},
  };
  for (const Case& c : cases) {
    // From normal each time, so that a level that sets nothing shows.
    SetThreadPriority(handle, c.priority == THREAD_PRIORITY_NORMAL ? THREAD_PRIORITY_LOWEST
                                                                   : THREAD_PRIORITY_NORMAL);
    thread->setPriority(c.level);
    EXPECT_EQ(GetThreadPriority(handle), c.priority) << "level " << c.level;
  }
  CloseHandle(handle);
  body->go->set();
  thread->join(10000);
}

// The test program's first thread runs the tests.
TEST(CThreadManagerTest, TheMainThreadIsTheProcesssFirstThread) {
  P<IThreadManager> threads = getThreadManager();
  EXPECT_TRUE(threads->isMainThread());
  EXPECT_TRUE(threads->isMainThread());
  P<CParkedBody> body = P<CParkedBody>::adopt(new CParkedBody());
  P<IThread> thread = startParked(body);
  EXPECT_FALSE(body->isMain);
  bool otherIsMain = true;
  std::thread other([&] { otherIsMain = threads->isMainThread(); });
  other.join();
  EXPECT_FALSE(otherIsMain);
  body->go->set();
  thread->join(10000);
}

// The exception goes no further than the thread, which still ends in order: storage
// dropped, finished signal set, thread object released.
TEST(CThreadManagerTest, AThreadWhoseBodyThrowsEndsInOrder) {
  LifeCounter lives;
  {
    P<CParkedBody> body = P<CParkedBody>::adopt(new CParkedBody());
    body->throwAtEnd = true;
    body->lives = &lives;
    P<IThread> thread = startParked(body);
    body->go->set();
    EXPECT_NO_THROW(thread->join(10000));
    EXPECT_EQ(lives.constructed(), 1);
    EXPECT_EQ(lives.destroyed(), 1) << "the thread's storage went";
  }
}

}  // namespace
}  // namespace ovra
