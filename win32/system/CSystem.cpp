#include "win32/system/CSystem.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/collections/CPartitionedBucket.h"
#include "core/collections/IEnum.h"
#include "core/errors/CNoSuchObjectError.h"
#include "core/errors/localize.h"
#include "core/registry/Services.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "core/win32/ModuleInstance.h"
#include "core/win32/WindowsVersion.h"
#include "win32/filesystem/CFileSystem.h"
#include "win32/system/IAction.h"
#include "win32/system/time/ITimeManager.h"

namespace ovra::win32 {

namespace {

// Releases a lock that the caller holds for the extent of a block, and takes it again
// at its end, also when an exception passes.
class CMutexUnlock {
public:
  explicit CMutexUnlock(IMutex* mutex) : mutex(mutex) { mutex->unlock(); }
  ~CMutexUnlock() { mutex->lock(); }
  CMutexUnlock(const CMutexUnlock&) = delete;
  CMutexUnlock& operator=(const CMutexUnlock&) = delete;

private:
  IMutex* mutex;
};

constexpr int32_t kIdleTimerInterval = 100;
constexpr int32_t kShortestTimerInterval = 20;
constexpr DWORD kFirstModulePathSize = 1000;
// Posted to the message window to wake a thread that waits for messages; no one
// handles it.
constexpr UINT kQuitMessage = WM_USER + 333;

// The hidden windows' procedure and the timer's listener are code of this module. A
// host may unload the module from a thread other than the windows' one, where they
// cannot be destroyed; the next message would then run unmapped code. So once the
// system has a window the module stays until the process ends.
void keepModuleLoaded() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(getModuleInstance()), &module);
}

}  // namespace

P<CSystem> CSystem::create() {
  return P<CSystem>::adopt(new CSystem());
}

CSystem::CSystem()
    : subSystems(CPartitionedBucket::create(true)),
      actionQueue(createArray()),
      tempFiles(createArray()) {
  pathConverter = getPathes();
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  ownFileSystem = CFileSystem::create();
  initMutex(lock);
  lineSeparator = String(L"\r\n");
  if (isWindowsVersionAtLeast(5, 0, kNever, kNever)) {
    // Bound by name: older systems lack it. The library stays loaded.
    if (HMODULE secur32 = LoadLibraryA("secur32.dll")) {
      getUserNameEx = reinterpret_cast<GetUserNameExFunction>(
          reinterpret_cast<void*>(GetProcAddress(secur32, "GetUserNameExW")));
    }
  }
  makeWorkerTimer();
  srand(timeGetTime());
  initApplicationURI();
}

CSystem::~CSystem() {
  {
    CMutexLock locked(lock);
    releaseWorkerTimer();
    while (workerCount() > 0) {
      P<IWorker> first = workerAt(0);
      if (!first) break;
      removeWorker(first.get());
    }
    workLoopListeners.clear();
  }
  ownFileSystem.reset();
  while (IdleCallbackNode* node = idleCallbacks) {
    idleCallbacks = node->next;
    node->callback.object.reset();
    delete node;
  }
  // The other members go in the reverse order of their declaration: the line separator,
  // the application URI, the temporary-file list, the action queue, the sub-systems,
  // the lock, the message window, the listener arrays, the path converter.
}

void CSystem::work() {
  CMutexLock locked(lock);
  // The pass pumps the thread's messages, among them the worker timer's ticks, whose
  // nested passes would pile up on the stack while messages keep coming.
  const DWORD thread = GetCurrentThreadId();
  if (std::find(threadsInWorkPass.begin(), threadsInWorkPass.end(), thread) !=
      threadsInWorkPass.end())
    return;
  threadsInWorkPass.push_back(thread);
  struct PassMark {
    std::vector<DWORD>& threads;
    DWORD thread;
    // Runs with the lock held, before `locked` lets it go.
    ~PassMark() { threads.erase(std::find(threads.begin(), threads.end(), thread)); }
  } mark{threadsInWorkPass, thread};

  setLastWorkTime(getTimeManager()->getTimeMs());
  for (int i = workerCount() - 1; i >= 0; --i) {
    if (i >= workerCount()) continue;
    P<IWorker> worker = workerAt(i);
    if (!worker) continue;
    // Other threads may add and remove workers while this one works.
    CMutexUnlock unlocked(lock.get());
    worker->work();
  }

  int handled = 0;
  {
    CMutexUnlock unlocked(lock.get());
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) requestQuit();
      handleThreadMessage(&message);
      ++handled;
    }
  }

  setLastWorkTime(getTimeManager()->getTimeMs());
  while (actionQueue->size() > 0) {
    // Out of the queue before it runs: a nested pass or a throw leaves the queue whole.
    P<IAction> action(dynamic_cast<IAction*>(actionQueue->getAt(0)));
    actionQueue->removeAt(0);
    CMutexUnlock unlocked(lock.get());
    if (action) action->run();
    ++handled;
  }

  if (handled > 0) callIdleCallbacks();
}

int64_t CSystem::getLastWorkTime() {
  CMutexLock locked(lock);
  return CWorkerManager::getLastWorkTime();
}

int32_t CSystem::getInterval() {
  CMutexLock locked(lock);
  return CWorkerManager::getInterval();
}

void CSystem::onAddedToManager(IWorkerManager* manager) {
  CMutexLock locked(lock);
  CWorkerManager::onAddedToManager(manager);
}

void CSystem::onRemovedFromManager(IWorkerManager* manager) {
  CMutexLock locked(lock);
  CWorkerManager::onRemovedFromManager(manager);
}

void CSystem::addWorker(IWorker* worker) {
  CMutexLock locked(lock);
  CWorkerManager::addWorker(worker);
}

void CSystem::addWorkerRetained(IWorker* worker) {
  CMutexLock locked(lock);
  CWorkerManager::addWorkerRetained(worker);
}

void CSystem::removeWorker(IWorker* worker) {
  CMutexLock locked(lock);
  CWorkerManager::removeWorker(worker);
}

void CSystem::onWorkerIntervalChanged(IWorker* worker) {
  CMutexLock locked(lock);
  CWorkerManager::onWorkerIntervalChanged(worker);
}

void CSystem::updateInterval() {
  CMutexLock locked(lock);
  CWorkerManager::updateInterval();
  // Every recomputation reaches the timer, whether a worker came, went or reported a
  // change: the ticks follow the workers. An interval that stays leaves the timer
  // running as it was, so that workers coming and going hold no tick back.
  if (workerTimer) workerTimer->setInterval(workerTimerInterval(CWorkerManager::getInterval()));
}

bool CSystem::dispatchToMessageHandlers(MSG* message) {
  for (int i = messageHandlers.size() - 1; i >= 0; --i) {
    if (i >= messageHandlers.size()) continue;
    // getAt hands out a reference, which the pointer takes over.
    P<IWin32SystemMessageHandler> handler =
        P<IWin32SystemMessageHandler>::adopt(messageHandlers.getAt(i).object);
    if (handler && handler->handleMessage(message)) return true;
  }
  return false;
}

void CSystem::addMessageHandler(IWin32SystemMessageHandler* handler) {
  messageHandlers.addFrail(handler);
}

void CSystem::addMessageHandlerRetained(IWin32SystemMessageHandler* handler) {
  messageHandlers.add(handler);
}

bool CSystem::removeMessageHandler(IWin32SystemMessageHandler* handler) {
  return messageHandlers.remove(handler);
}

ISystem::IdleCallbackNode** CSystem::getIdleCallbackList() {
  return &idleCallbacks;
}

void CSystem::registerSubSystem(const String& type, IBase* object) {
  CMutexLock locked(lock);
  subSystems->add(type, P<IBase>(object));
}

bool CSystem::unregisterSubSystem(const String& type, IBase* object) {
  CMutexLock locked(lock);
  return subSystems->remove(type, P<IBase>(object));
}

P<IBase> CSystem::getSubSystem(const String& type) {
  P<IBase> found = findSubSystem(type);
  if (!found) {
    throw CNoSuchObjectError(localize(String("ovra.win32.CSystem.NoSuchSubSystem"),
                                      String("No sub system of type %TYPE% was found."))
                                 .replaceAll(String("%TYPE%"), type));
  }
  return found;
}

P<IBase> CSystem::findSubSystem(const String& type) {
  CMutexLock locked(lock);
  P<IEnum> registered = subSystems->getEnum(type);
  return registered->hasMore() ? registered->next() : P<IBase>();
}

P<IEnum> CSystem::enumSubSystems(const String& type) {
  CMutexLock locked(lock);
  // A copy: another thread may register or remove objects while the caller walks it.
  P<IArray> copy = createArray();
  copy->addAll(*subSystems->getEnum(type));
  return copy->getEnum();
}

P<IURI> CSystem::getApplicationURI() {
  return applicationURI;
}

const String& CSystem::getLineSeparator() {
  return lineSeparator;
}

void CSystem::runMessageLoop() {
  CMutexLock locked(lock);
  while (!quitRequested) {
    const bool idlePath = idleCallbacks != nullptr || workLoopListeners.size() > 0;
    CMutexUnlock unlocked(lock.get());
    if (idlePath) {
      MSG message;
      if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) requestQuit();
        handleThreadMessage(&message);
        continue;
      }
      CMutexLock relocked(lock);
      callIdleCallbacks();
      callWorkLoopListeners();
    }
    waitForMessage();
  }
}

void CSystem::processMessages() {
  waitForMessage();
}

void CSystem::postAction(IAction* action) {
  if (!action) return;
  CMutexLock locked(lock);
  actionQueue->add(P<IBase>(action));
}

void CSystem::requestQuit() {
  CMutexLock locked(lock);
  quitRequested = true;
  // Wakes the system's thread when it waits for a message.
  if (messageWindow) messageWindow->postMessage(kQuitMessage, 0, 0);
}

bool CSystem::isQuitRequested() {
  CMutexLock locked(lock);
  return quitRequested;
}

void CSystem::setExitCode(int32_t code) {
  CMutexLock locked(lock);
  exitCode = code;
}

int32_t CSystem::getExitCode() {
  CMutexLock locked(lock);
  return exitCode;
}

String CSystem::uriToNativePath(const IURI& uri, bool textForOtherSchemes) {
  return pathConverter->uriToNativePath(uri, textForOtherSchemes);
}

P<IURI> CSystem::nativePathToURI(const String& path) {
  return pathConverter->nativePathToURI(path);
}

void CSystem::enableWorkerTimer(bool enable) {
  CMutexLock locked(lock);
  releaseWorkerTimer();
  messageWindow.reset();
  if (enable) makeWorkerTimer();
}

void CSystem::addWorkLoopListener(IWorkLoopListener* listener) {
  workLoopListeners.addFrail(listener);
}

void CSystem::addWorkLoopListenerRetained(IWorkLoopListener* listener) {
  workLoopListeners.add(listener);
}

bool CSystem::removeWorkLoopListener(IWorkLoopListener* listener) {
  return workLoopListeners.remove(listener);
}

void CSystem::onTimer(CWindowTimer* /*timer*/) {
  work();
}

void CSystem::makeWorkerTimer() {
  keepModuleLoaded();
  messageWindow = createMessageWindow();
  workerTimer = createWindowTimer(messageWindow->getWindowHandle());
  workerTimer->addTimerListener(this);
  workerTimer->setInterval(workerTimerInterval(CWorkerManager::getInterval()));
  workerTimer->start();
}

void CSystem::releaseWorkerTimer() {
  if (!workerTimer) return;
  workerTimer->stop();
  workerTimer->removeTimerListener(this);
  workerTimer.reset();
}

int32_t CSystem::workerTimerInterval(int32_t workerInterval) {
  if (workerInterval == 0) return kIdleTimerInterval;
  if (workerInterval < kShortestTimerInterval) return kShortestTimerInterval;
  return workerInterval;
}

void CSystem::initApplicationURI() {
  // GetModuleFileNameW cuts a path that does not fit and answers the buffer's size.
  DWORD size = kFirstModulePathSize;
  std::vector<wchar_t> buffer(size + 1, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
  while (length >= size) {
    size *= 2;
    buffer.assign(size + 1, L'\0');
    length = GetModuleFileNameW(nullptr, buffer.data(), size);
  }
  applicationURI = nativePathToURI(String::copyOf(buffer.data(), static_cast<int>(length)));
}

bool CSystem::handleThreadMessage(MSG* message) {
  if (dispatchToMessageHandlers(message)) return true;
  TranslateMessage(message);
  DispatchMessageW(message);
  return false;
}

void CSystem::waitForMessage() {
  MSG message;
  const BOOL result = GetMessageW(&message, nullptr, 0, 0);
  if (result == -1) return;
  const bool consumed = handleThreadMessage(&message);
  if (result == 0 && !consumed) requestQuit();
}

void CSystem::callIdleCallbacks() {
  for (IdleCallbackNode* node = idleCallbacks; node;) {
    // A callback may link nodes in ahead of this one.
    IdleCallbackNode* next = node->next;
    node->callback();
    node = next;
  }
}

void CSystem::callWorkLoopListeners() {
  for (int i = 0; i < workLoopListeners.size();) {
    // getAt hands out a reference, which the pointer takes over.
    P<IWorkLoopListener> listener = P<IWorkLoopListener>::adopt(workLoopListeners.getAt(i).object);
    if (listener) listener->onIdle();
    // A listener that removed itself, or an older one, moved the next listener down
    // to this index: it is called next rather than skipped.
    if (i < workLoopListeners.size()) {
      PFrail<IWorkLoopListener> now = workLoopListeners.getAt(i);
      const bool moved = now.object != listener.get();
      now.reset();
      if (moved) continue;
    }
    ++i;
  }
}

}  // namespace ovra::win32
