#include "win32/system/CSystem.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/CError.h"
#include "tests/support/CCounted.h"
#include "tests/support/LifeCounter.h"
#include "win32/system/IAction.h"
#include "win32/system/IWin32SystemMessageHandler.h"
#include "win32/system/IWorkLoopListener.h"

namespace ovra::win32 {
namespace {

using testsupport::CCounted;
using testsupport::LifeCounter;

constexpr UINT kProbe = WM_APP + 5;
constexpr UINT kOther = WM_APP + 6;
constexpr UINT kQuitMessage = WM_USER + 333;

// Drops whatever is queued for this thread, WM_QUIT included, so that no test sees what
// an earlier one left.
void dropQueuedMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// Ends a loop or a wait that does not end by itself: after the time it requests quit
// and wakes this thread. fired() says whether it had to.
class LoopWatchdog {
public:
  LoopWatchdog(ISystem* system, DWORD milliseconds)
      : watched(GetCurrentThreadId()), watcher([this, system, milliseconds] {
          std::unique_lock<std::mutex> locked(mutex);
          if (wake.wait_for(locked, std::chrono::milliseconds(milliseconds),
                            [this] { return done; }))
            return;
          hasFired = true;
          system->requestQuit();
          PostThreadMessageW(watched, WM_NULL, 0, 0);
        }) {}
  ~LoopWatchdog() {
    {
      std::lock_guard<std::mutex> locked(mutex);
      done = true;
    }
    wake.notify_all();
    watcher.join();
  }
  LoopWatchdog(const LoopWatchdog&) = delete;
  LoopWatchdog& operator=(const LoopWatchdog&) = delete;

  bool fired() {
    std::lock_guard<std::mutex> locked(mutex);
    return hasFired;
  }

private:
  DWORD watched;
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  bool hasFired = false;
  std::thread watcher;
};

DWORD WINAPI takeTheLock(LPVOID system) {
  static_cast<ISystem*>(system)->getExitCode();
  static_cast<ISystem*>(system)->release();
  return 0;
}

// Whether another thread can take the system's lock now. A thread that never gets it
// keeps the system alive rather than wait on a lock that is gone.
bool lockIsFree(ISystem* system) {
  system->addRef();
  HANDLE thread = CreateThread(nullptr, 0, &takeTheLock, system, 0, nullptr);
  if (!thread) {
    system->release();
    return false;
  }
  const bool taken = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return taken;
}

class CAction : public CCounted, public virtual IAction {
public:
  explicit CAction(std::function<void()> body, LifeCounter* lives = nullptr)
      : CCounted(lives), body(std::move(body)) {}
  void run() override { body(); }
  std::function<void()> body;
};

P<CAction> makeAction(std::function<void()> body, LifeCounter* lives = nullptr) {
  return P<CAction>::adopt(new CAction(std::move(body), lives));
}

class CListener : public CObject, public virtual IWorkLoopListener {
public:
  explicit CListener(std::function<void(CListener*)> body) : body(std::move(body)) {}
  void onIdle() override { body(this); }
  std::function<void(CListener*)> body;
};

P<CListener> makeListener(std::function<void(CListener*)> body) {
  return P<CListener>::adopt(new CListener(std::move(body)));
}

class CHandler : public CObject, public virtual IWin32SystemMessageHandler {
public:
  explicit CHandler(std::function<bool(MSG*)> body) : body(std::move(body)) {}
  bool handleMessage(MSG* message) override { return body(message); }
  std::function<bool(MSG*)> body;
};

P<CHandler> makeHandler(std::function<bool(MSG*)> body) {
  return P<CHandler>::adopt(new CHandler(std::move(body)));
}

class CWorker : public CObject, public virtual IWorker {
public:
  explicit CWorker(std::function<void()> body, int32_t interval = 0)
      : body(std::move(body)), interval(interval) {}
  void work() override { body(); }
  int64_t getLastWorkTime() override { return 0; }
  int32_t getInterval() override { return interval; }
  void onAddedToManager(IWorkerManager*) override {}
  void onRemovedFromManager(IWorkerManager*) override {}
  std::function<void()> body;
  int32_t interval;
};

P<CWorker> makeWorker(std::function<void()> body, int32_t interval = 0) {
  return P<CWorker>::adopt(new CWorker(std::move(body), interval));
}

// A window of the test's own that counts the probe messages that reach it.
class CProbeWindow : public CObject, public virtual CMessageWindow::IMessageListener {
public:
  CProbeWindow() : window(createMessageWindow()) { window->addMessageListener(this); }
  ~CProbeWindow() override { window->removeMessageListener(this); }
  void onMessage(UINT message, WPARAM, LPARAM) override {
    if (message == kProbe || message == kOther) ++received;
  }
  void post(UINT message = kProbe) { window->postMessage(message, 0, 0); }

  P<CMessageWindow> window;
  int received = 0;
};

// Links a node whose callback runs `body` into the system's idle callbacks.
void addIdleCallback(ISystem& system, void (*body)(void*), void* argument, IBase* keep = nullptr) {
  auto* node = new ISystem::IdleCallbackNode();
  node->callback.object = PFrail<IBase>(keep, true);
  if (keep) keep->addRef();
  node->callback.function = body;
  node->callback.argument = argument;
  ISystem::IdleCallbackNode** head = system.getIdleCallbackList();
  node->next = *head;
  *head = node;
}

void countCall(void* counter) {
  ++*static_cast<int*>(counter);
}

class CSystemMessageLoopTest : public ::testing::Test {
protected:
  void SetUp() override { dropQueuedMessages(); }
  void TearDown() override { dropQueuedMessages(); }

  // A system whose worker timer is off: no pass runs unless the test asks for one.
  static P<CSystem> quietSystem() {
    P<CSystem> system = CSystem::create();
    system->enableWorkerTimer(false);
    return system;
  }
};

TEST_F(CSystemMessageLoopTest, QuitRequestedBeforeTheLoopEndsItAtOnce) {
  P<CSystem> system = CSystem::create();
  EXPECT_FALSE(system->isQuitRequested());
  system->requestQuit();
  dropQueuedMessages();  // the loop must not wait for the quit message
  LoopWatchdog watchdog(system.get(), 10000);
  system->runMessageLoop();
  system->runMessageLoop();  // nothing clears the flag
  EXPECT_FALSE(watchdog.fired());
  EXPECT_TRUE(system->isQuitRequested());
}

// PostQuitMessage on the loop thread: GetMessageW returns 0 in the waiting path,
// PeekMessageW a WM_QUIT in the idle path; either way the message is handled and the
// loop ends.
TEST_F(CSystemMessageLoopTest, PostQuitMessageEndsTheLoopInBothPaths) {
  for (bool idlePath : {false, true}) {
    SCOPED_TRACE(idlePath ? "idle path" : "waiting path");
    P<CSystem> system = quietSystem();
    std::vector<UINT> seen;
    P<CHandler> handler = makeHandler([&](MSG* message) {
      seen.push_back(message->message);
      return false;
    });
    system->addMessageHandler(handler.get());
    int idle = 0;
    P<CListener> listener = makeListener([&](CListener*) { ++idle; });
    if (idlePath) system->addWorkLoopListener(listener.get());
    PostQuitMessage(3);
    {
      LoopWatchdog watchdog(system.get(), 10000);
      system->runMessageLoop();
      EXPECT_FALSE(watchdog.fired());
    }
    EXPECT_TRUE(system->isQuitRequested());
    EXPECT_EQ(seen, std::vector<UINT>{WM_QUIT});
    EXPECT_EQ(idle, 0) << "the queue never ran empty";
    system->removeWorkLoopListener(listener.get());
    system->removeMessageHandler(handler.get());
  }
}

TEST_F(CSystemMessageLoopTest, ProcessMessagesHandlesOneMessage) {
  P<CSystem> system = quietSystem();
  P<CProbeWindow> window = P<CProbeWindow>::adopt(new CProbeWindow());
  window->post();
  window->post();
  LoopWatchdog watchdog(system.get(), 10000);
  system->processMessages();
  EXPECT_EQ(window->received, 1);
  system->processMessages();
  EXPECT_EQ(window->received, 2);
  EXPECT_FALSE(system->isQuitRequested());
  PostQuitMessage(0);
  system->processMessages();
  EXPECT_TRUE(system->isQuitRequested());
  EXPECT_FALSE(watchdog.fired());
}

TEST_F(CSystemMessageLoopTest, AHandlerThatConsumesEverythingKeepsMessagesFromTheWindows) {
  P<CSystem> system = quietSystem();
  P<CProbeWindow> window = P<CProbeWindow>::adopt(new CProbeWindow());
  std::vector<UINT> seen;
  P<CHandler> handler = makeHandler([&](MSG* message) {
    seen.push_back(message->message);
    return true;
  });
  system->addMessageHandlerRetained(handler.get());
  EXPECT_EQ(handler->getReferenceCount(), 2);
  window->post();
  PostQuitMessage(0);
  {
    LoopWatchdog watchdog(system.get(), 10000);
    system->processMessages();
    system->processMessages();
    EXPECT_FALSE(watchdog.fired());
  }
  EXPECT_EQ(window->received, 0);
  EXPECT_EQ(seen, (std::vector<UINT>{kProbe, WM_QUIT}));
  EXPECT_FALSE(system->isQuitRequested()) << "a consumed WM_QUIT from GetMessageW";

  // The work pass requests quit for a WM_QUIT before it offers the message.
  PostQuitMessage(0);
  system->work();
  EXPECT_EQ(seen.back(), static_cast<UINT>(WM_QUIT));
  EXPECT_TRUE(system->isQuitRequested());
  EXPECT_TRUE(system->removeMessageHandler(handler.get()));
  EXPECT_FALSE(system->removeMessageHandler(handler.get()));
  EXPECT_EQ(handler->getReferenceCount(), 1);
}

TEST_F(CSystemMessageLoopTest, HandlersAreAskedNewestFirstUntilOneConsumes) {
  P<CSystem> system = quietSystem();
  P<CProbeWindow> window = P<CProbeWindow>::adopt(new CProbeWindow());
  std::string log;
  P<CHandler> older = makeHandler([&](MSG* message) {
    if (message->message == kProbe || message->message == kOther) log += "old ";
    return false;
  });
  P<CHandler> newer = makeHandler([&](MSG* message) {
    if (message->message == kProbe || message->message == kOther) log += "new ";
    return message->message == kProbe;
  });
  system->addMessageHandler(older.get());
  system->addMessageHandler(newer.get());
  EXPECT_EQ(newer->getReferenceCount(), 1) << "frail";
  window->post(kProbe);
  window->post(kOther);
  system->work();
  EXPECT_EQ(log, "new new old ");
  EXPECT_EQ(window->received, 1) << "only the message that no handler consumed";
  system->removeMessageHandler(newer.get());
  system->removeMessageHandler(older.get());
}

TEST_F(CSystemMessageLoopTest, ActionsFromAnotherThreadRunInOrderInOnePassWithoutTheLock) {
  P<CSystem> system = quietSystem();
  std::vector<int> order;
  std::vector<bool> lockFree;
  P<CAction> first = makeAction([&] {
    order.push_back(1);
    lockFree.push_back(lockIsFree(system.get()));
  });
  P<CAction> second = makeAction([&] {
    order.push_back(2);
    lockFree.push_back(lockIsFree(system.get()));
  });
  std::thread poster([&] {
    system->postAction(first.get());
    system->postAction(second.get());
  });
  poster.join();
  EXPECT_EQ(first->getReferenceCount(), 2) << "the queue holds it";
  EXPECT_TRUE(order.empty()) << "nothing runs before the next pass";
  system->work();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(lockFree, (std::vector<bool>{true, true}));
  EXPECT_EQ(first->getReferenceCount(), 1);
  system->work();
  EXPECT_EQ(order.size(), 2u) << "each action runs once";

  // An action that an action queues runs in the same pass; a null one is not queued.
  P<CAction> later = makeAction([&] { order.push_back(4); });
  P<CAction> queuesLater = makeAction([&] {
    order.push_back(3);
    system->postAction(later.get());
  });
  system->postAction(queuesLater.get());
  system->postAction(nullptr);
  system->work();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(CSystemMessageLoopTest, APassCallsTheIdleCallbacksOnlyWhenItHandledSomething) {
  P<CSystem> system = quietSystem();
  P<CProbeWindow> window = P<CProbeWindow>::adopt(new CProbeWindow());
  int first = 0;
  int second = 0;
  addIdleCallback(*system, &countCall, &first);
  addIdleCallback(*system, &countCall, &second);
  system->work();
  EXPECT_EQ(first, 0);
  window->post();
  system->work();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  system->postAction(makeAction([] {}).get());
  system->work();
  EXPECT_EQ(first, 2);
}

TEST_F(CSystemMessageLoopTest, TheSystemLetsGoOfWhatItHoldsWhenItGoes) {
  LifeCounter lives;
  int idle = 0;
  bool ran = false;
  P<CListener> listener = makeListener([](CListener*) {});
  {
    P<CSystem> system = quietSystem();
    addIdleCallback(*system, &countCall, &idle, CCounted::create(&lives).get());
    system->postAction(makeAction([&] { ran = true; }, &lives).get());
    system->addWorkLoopListenerRetained(listener.get());
    EXPECT_EQ(lives.alive(), 2);
    EXPECT_EQ(listener->getReferenceCount(), 2);
  }
  EXPECT_EQ(lives.alive(), 0);
  EXPECT_FALSE(ran) << "pending actions are not run";
  EXPECT_EQ(idle, 0);
  EXPECT_EQ(listener->getReferenceCount(), 1);
}

void recordIdleCallback(void* log) {
  *static_cast<std::string*>(log) += "i";
}

// Each time the queue runs empty the loop calls the idle callbacks and then the
// listeners, oldest first; the worker timer's ticks wake it between rounds.
TEST_F(CSystemMessageLoopTest, TheIdlePathCallsTheListenersEachTimeTheQueueRunsEmpty) {
  P<CSystem> system = CSystem::create();
  std::string log;
  addIdleCallback(*system, &recordIdleCallback, &log);
  P<CListener> a = makeListener([&](CListener* self) {
    log += "A";
    system->removeWorkLoopListener(self);
  });
  int cCalls = 0;
  P<CListener> b = makeListener([&](CListener*) { log += "B"; });
  P<CListener> c = makeListener([&](CListener*) {
    log += "C";
    if (++cCalls == 2) system->requestQuit();
  });
  system->addWorkLoopListener(a.get());
  system->addWorkLoopListenerRetained(b.get());
  system->addWorkLoopListener(c.get());
  system->addWorkLoopListenerRetained(b.get());
  EXPECT_EQ(b->getReferenceCount(), 3);
  EXPECT_EQ(c->getReferenceCount(), 1) << "frail";
  {
    LoopWatchdog watchdog(system.get(), 20000);
    system->runMessageLoop();
    EXPECT_FALSE(watchdog.fired());
  }
  // A's removing itself moves B down to A's place: B is still called in that round.
  EXPECT_EQ(log, "iABCBiBCB");
  EXPECT_FALSE(system->removeWorkLoopListener(a.get()));
  EXPECT_TRUE(system->removeWorkLoopListener(b.get()));
  EXPECT_TRUE(system->removeWorkLoopListener(b.get()));
  EXPECT_TRUE(system->removeWorkLoopListener(c.get()));
  EXPECT_EQ(b->getReferenceCount(), 1);
}

// With a worker that asks for 30 s the timer wakes the waiting loop only after the
// watchdog's time: the quit message has to.
TEST_F(CSystemMessageLoopTest, AQuitRequestFromAnotherThreadWakesTheLoop) {
  P<CSystem> system = CSystem::create();
  P<CWorker> patient = makeWorker([] {}, 30000);
  system->addWorker(patient.get());
  int quitMessages = 0;
  std::atomic<bool> looping{false};
  P<CHandler> handler = makeHandler([&](MSG* message) {
    if (message->message == kProbe) looping = true;
    if (message->message == kQuitMessage && message->wParam == 0 && message->lParam == 0)
      ++quitMessages;
    return false;
  });
  system->addMessageHandler(handler.get());
  PostThreadMessageW(GetCurrentThreadId(), kProbe, 0, 0);
  std::thread other([&] {
    for (int i = 0; i < 1000 && !looping; ++i) Sleep(10);
    system->requestQuit();
  });
  {
    LoopWatchdog watchdog(system.get(), 20000);
    system->runMessageLoop();
    EXPECT_FALSE(watchdog.fired());
  }
  other.join();
  // The loop may have seen the flag before it waited again; the message was posted all
  // the same.
  MSG message;
  if (PeekMessageW(&message, nullptr, kQuitMessage, kQuitMessage, PM_REMOVE)) ++quitMessages;
  EXPECT_EQ(quitMessages, 1);
  system->removeMessageHandler(handler.get());
  system->removeWorker(patient.get());
}

TEST_F(CSystemMessageLoopTest, RequestQuitPostsTheQuitMessageOnlyWhileTheTimerRuns) {
  MSG message;
  P<CSystem> quiet = quietSystem();
  quiet->requestQuit();
  EXPECT_TRUE(quiet->isQuitRequested());
  EXPECT_FALSE(PeekMessageW(&message, nullptr, kQuitMessage, kQuitMessage, PM_REMOVE));

  P<CSystem> running = CSystem::create();
  running->requestQuit();
  ASSERT_TRUE(PeekMessageW(&message, nullptr, kQuitMessage, kQuitMessage, PM_REMOVE));
  EXPECT_NE(message.hwnd, nullptr) << "posted to the system's message window";
  EXPECT_EQ(message.wParam, 0u);
  EXPECT_EQ(message.lParam, 0);
}

TEST_F(CSystemMessageLoopTest, TheExitCodeIsKeptForAnyThread) {
  P<CSystem> system = quietSystem();
  EXPECT_EQ(system->getExitCode(), 0);
  std::thread other([&] { system->setExitCode(-42); });
  other.join();
  EXPECT_EQ(system->getExitCode(), -42);
}

void failOnPurpose() {
  throw CError(String("failed on purpose"), String(String::Null()));
}

// Each thrower leaves the pass or the loop with its exception; the lock is free again,
// quit was not requested, and a later pass runs what was queued behind the thrower.
TEST_F(CSystemMessageLoopTest, AnExceptionLeavesTheLockFreeAndTheQueueWhole) {
  const auto failOnProbe = [](MSG* message) {
    if (message->message == kProbe) failOnPurpose();
    return false;
  };
  struct Case {
    const char* name;
    std::function<void(CSystem&)> setUp;
    bool loop;  // runs the message loop rather than a work pass
  };
  const std::vector<Case> cases = {
      {"action", [](CSystem& system) { system.postAction(makeAction(&failOnPurpose).get()); },
       false},
      {"message handler",
       [&](CSystem& system) {
         system.addMessageHandlerRetained(makeHandler(failOnProbe).get());
         PostThreadMessageW(GetCurrentThreadId(), kProbe, 0, 0);
       },
       false},
      {"message handler in the loop",
       [&](CSystem& system) {
         system.addMessageHandlerRetained(makeHandler(failOnProbe).get());
         PostThreadMessageW(GetCurrentThreadId(), kProbe, 0, 0);
       },
       true},
      {"idle callback",
       [](CSystem& system) {
         addIdleCallback(
             system, [](void*) { failOnPurpose(); }, nullptr);
         system.postAction(makeAction([] {}).get());
       },
       false},
      {"work-loop listener",
       [](CSystem& system) {
         system.addWorkLoopListenerRetained(
             makeListener([](CListener*) { failOnPurpose(); }).get());
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dropQueuedMessages();
    P<CSystem> system = c.loop ? CSystem::create() : quietSystem();
    c.setUp(*system);
    int afterwards = 0;
    system->postAction(makeAction([&] { ++afterwards; }).get());
    {
      LoopWatchdog watchdog(system.get(), 20000);
      EXPECT_THROW(c.loop ? system->runMessageLoop() : system->work(), CError);
      EXPECT_FALSE(watchdog.fired());
    }
    EXPECT_TRUE(lockIsFree(system.get()));
    EXPECT_FALSE(system->isQuitRequested());
    // The thrower is gone from the queue, and the pass that threw is not taken for one
    // still running.
    EXPECT_NO_THROW(system->work());
    EXPECT_NO_THROW(system->work());
    EXPECT_EQ(afterwards, 1);
  }

  // A worker throws on every pass, each time with the lock given back.
  P<CSystem> system = quietSystem();
  P<CWorker> worker = makeWorker(&failOnPurpose);
  system->addWorker(worker.get());
  EXPECT_THROW(system->work(), CError);
  EXPECT_TRUE(lockIsFree(system.get()));
  EXPECT_THROW(system->work(), CError);
  system->removeWorker(worker.get());
}

TEST_F(CSystemMessageLoopTest, AWorkPassStartedInsideOneReturnsAtOnce) {
  P<CSystem> system = quietSystem();
  int calls = 0;
  P<CWorker> reentering = makeWorker([&] {
    if (++calls < 3) system->work();
  });
  system->addWorker(reentering.get());
  system->work();
  EXPECT_EQ(calls, 1);
  system->removeWorker(reentering.get());
}

// The pass dispatches the worker timer's tick that fell due while a worker was busy; that
// tick's pass must not run the workers again inside this one.
TEST_F(CSystemMessageLoopTest, ATickDispatchedByThePassStartsNoNestedPass) {
  P<CSystem> system = CSystem::create();
  int calls = 0;
  P<CWorker> slow = makeWorker(
      [&] {
        // Busy past the timer's interval for the first calls only, so that a pass
        // without the guard nests a few levels deep and no further.
        if (++calls <= 4) Sleep(80);
      },
      20);
  system->addWorker(slow.get());
  dropQueuedMessages();
  system->work();
  EXPECT_EQ(calls, 1);
  system->removeWorker(slow.get());
}

}  // namespace
}  // namespace ovra::win32
