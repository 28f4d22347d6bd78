#include "win32/system/CSystem.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>
#include <vector>

#include "core/collections/CPartitionedBucket.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/registry/Services.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "core/win32/ModuleInstance.h"
#include "core/win32/WindowsVersion.h"
#include "win32/filesystem/CFileSystem.h"
#include "win32/filesystem/CFileTimes_win.h"
#include "win32/filesystem/IFileSystemManager.h"
#include "win32/filesystem/files/FindEntry.h"
#include "win32/system/ITimeManager.h"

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
constexpr DWORD kFirstTempPathSize = 100;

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
    : subSystems(CPartitionedBucket::create()),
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
  setLastWorkTime(getTimeManager()->getTimeMs());
  for (int i = workerCount() - 1; i >= 0; --i) {
    if (i >= workerCount()) continue;
    P<IWorker> worker = workerAt(i);
    if (!worker) continue;
    // Other threads may add and remove workers while this one works.
    CMutexUnlock unlocked(lock.get());
    worker->work();
  }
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
  // Every new interval reaches the timer, whether a worker came, went or reported a
  // change: the ticks follow the workers.
  if (workerTimer) workerTimer->setInterval(workerTimerInterval(CWorkerManager::getInterval()));
}

bool CSystem::dispatchToMessageHandlers(MSG* /*message*/) {
  notBuilt("dispatchToMessageHandlers");
}

uint32_t CSystem::getProcessId() {
  notBuilt("getProcessId");
}

String CSystem::getOSDescription() {
  notBuilt("getOSDescription");
}

ISystem::OSVersion CSystem::getOSVersion() {
  notBuilt("getOSVersion");
}

ISystem::MemoryStatus CSystem::getMemoryStatus() {
  notBuilt("getMemoryStatus");
}

uint32_t CSystem::getProcessorCount() {
  notBuilt("getProcessorCount");
}

P<IProcessorInformation> CSystem::getProcessorInformation() {
  notBuilt("getProcessorInformation");
}

ISystem::IdleCallbackNode** CSystem::getIdleCallbackList() {
  notBuilt("getIdleCallbackList");
}

void CSystem::shellOpen(const IURI& /*uri*/) {
  notBuilt("shellOpen");
}

void CSystem::registerSubSystem(const String& /*type*/, IBase* /*object*/) {
  notBuilt("registerSubSystem");
}

bool CSystem::unregisterSubSystem(const String& /*type*/, IBase* /*object*/) {
  notBuilt("unregisterSubSystem");
}

P<IBase> CSystem::getSubSystem(const String& /*type*/) {
  notBuilt("getSubSystem");
}

P<IBase> CSystem::findSubSystem(const String& /*type*/) {
  notBuilt("findSubSystem");
}

P<IEnum> CSystem::enumSubSystems(const String& /*type*/) {
  notBuilt("enumSubSystems");
}

P<IURI> CSystem::getApplicationURI() {
  return applicationURI;
}

P<IURI> CSystem::getAssociatedExecutable(const IURI& /*uri*/) {
  notBuilt("getAssociatedExecutable");
}

P<IURI> CSystem::getLocalAppDataFolder() {
  notBuilt("getLocalAppDataFolder");
}

P<IURI> CSystem::getDesktopFolder() {
  notBuilt("getDesktopFolder");
}

P<IURI> CSystem::getCurrentDirectory() {
  notBuilt("getCurrentDirectory");
}

String CSystem::getUserName() {
  notBuilt("getUserName");
}

P<IURI> CSystem::getSpecialFolder(int32_t /*kind*/) {
  notBuilt("getSpecialFolder");
}

P<IURI> CSystem::getSpecialFolderIdList(int32_t /*kind*/) {
  notBuilt("getSpecialFolderIdList");
}

P<IURI> CSystem::getWindowsFolder() {
  notBuilt("getWindowsFolder");
}

P<IURI> CSystem::getTempFolder() {
  // GetTempPathW answers the length it needs when the buffer is too small.
  DWORD size = kFirstTempPathSize;
  std::vector<wchar_t> buffer;
  DWORD length;
  do {
    size *= 2;
    buffer.assign(size + 2, L'\0');
    length = GetTempPathW(size, buffer.data());
  } while (length + 1 >= size);
  buffer[length] = L'\0';
  if (length != 0 && buffer[length - 1] != L'/' && buffer[length - 1] != L'\\') {
    buffer[length] = L'/';
    buffer[++length] = L'\0';
  }
  return nativePathToURI(String::copyOf(buffer.data(), static_cast<int>(length)));
}

P<IURI> CSystem::createTempFile(const String& /*prefix*/, const String& /*suffix*/) {
  notBuilt("createTempFile");
}

void CSystem::deleteTempFiles() {
  notBuilt("deleteTempFiles");
}

P<IURI> CSystem::createUniqueFile(const IURI& /*folder*/, const String& /*prefix*/,
                                  const String& /*suffix*/) {
  notBuilt("createUniqueFile");
}

P<IURI> CSystem::createTempFolder(const String& /*prefix*/, const String& /*suffix*/) {
  notBuilt("createTempFolder");
}

P<IURI> CSystem::createUniqueFolder(const IURI& /*folder*/, const String& /*prefix*/,
                                    const String& /*suffix*/) {
  notBuilt("createUniqueFolder");
}

const String& CSystem::getLineSeparator() {
  return lineSeparator;
}

bool CSystem::exists(const IURI& /*uri*/) {
  notBuilt("exists");
}

bool CSystem::isFolder(const IURI& /*uri*/) {
  notBuilt("isFolder");
}

int64_t CSystem::getFileSize(const IURI& uri) {
  if (!uri.isScheme(String("file"))) return getFileSystemManager()->getFileSize(uri);
  WIN32_FIND_DATAW record;
  if (!findEntry(uriToNativePath(uri, false), record)) throw CFileNotFoundError(uri);
  return static_cast<int64_t>((static_cast<uint64_t>(record.nFileSizeHigh) << 32) |
                              record.nFileSizeLow);
}

P<IFileInformation> CSystem::getFileInformation(const IURI& uri) {
  if (uri.isScheme(String("file"))) return ownFileSystem->getFileInformation(uri);
  return getFileSystemManager()->getFileInformation(uri);
}

void CSystem::moveFile(const IURI& /*source*/, const IURI& /*destination*/, bool /*overwrite*/,
                       IProgressListener* /*listener*/) {
  notBuilt("moveFile");
}

void CSystem::moveFile(const IURI& /*source*/, const IURI& /*destination*/, bool /*overwrite*/) {
  notBuilt("moveFile");
}

void CSystem::moveFolder(const IURI& /*source*/, const IURI& /*destination*/,
                         bool /*overwrite*/) {
  notBuilt("moveFolder");
}

void CSystem::copyFile(const IURI& /*source*/, const IURI& /*destination*/, bool /*overwrite*/,
                       IProgressListener* /*listener*/) {
  notBuilt("copyFile");
}

void CSystem::copyFile(const IURI& /*source*/, const IURI& /*destination*/, bool /*overwrite*/) {
  notBuilt("copyFile");
}

P<IURI> CSystem::copyToLocalFile(const IURI& /*folder*/, const IURI& /*uri*/,
                                 IProgressListener* /*listener*/) {
  notBuilt("copyToLocalFile");
}

bool CSystem::deleteFile(const IURI& /*uri*/) {
  notBuilt("deleteFile");
}

bool CSystem::deleteFileToRecycleBin(const IURI& /*uri*/) {
  notBuilt("deleteFileToRecycleBin");
}

bool CSystem::deleteFolder(const IURI& /*uri*/) {
  notBuilt("deleteFolder");
}

bool CSystem::deleteFolderTree(const IURI& /*uri*/) {
  notBuilt("deleteFolderTree");
}

bool CSystem::deleteFolderToRecycleBin(const IURI& /*uri*/) {
  notBuilt("deleteFolderToRecycleBin");
}

bool CSystem::createFolder(const IURI& /*uri*/, bool /*failIfExists*/) {
  notBuilt("createFolder");
}

void CSystem::runMessageLoop() {
  notBuilt("runMessageLoop");
}

void CSystem::processMessages() {
  notBuilt("processMessages");
}

void CSystem::postAction(IAction* /*action*/) {
  notBuilt("postAction");
}

void CSystem::requestQuit() {
  notBuilt("requestQuit");
}

bool CSystem::isQuitRequested() {
  notBuilt("isQuitRequested");
}

void CSystem::setExitCode(int32_t /*code*/) {
  notBuilt("setExitCode");
}

int32_t CSystem::getExitCode() {
  notBuilt("getExitCode");
}

String CSystem::uriToNativePath(const IURI& uri, bool textForOtherSchemes) {
  return pathConverter->uriToNativePath(uri, textForOtherSchemes);
}

P<IURI> CSystem::nativePathToURI(const String& path) {
  return pathConverter->nativePathToURI(path);
}

bool CSystem::hasTouchInput() {
  notBuilt("hasTouchInput");
}

void CSystem::enableWorkerTimer(bool enable) {
  CMutexLock locked(lock);
  releaseWorkerTimer();
  messageWindow.reset();
  if (enable) makeWorkerTimer();
}

void CSystem::addWorkLoopListener(IWorkLoopListener* /*listener*/) {
  notBuilt("addWorkLoopListener");
}

void CSystem::addWorkLoopListenerRetained(IWorkLoopListener* /*listener*/) {
  notBuilt("addWorkLoopListenerRetained");
}

bool CSystem::removeWorkLoopListener(IWorkLoopListener* /*listener*/) {
  notBuilt("removeWorkLoopListener");
}

P<IArray> CSystem::getDisplayInformation() {
  notBuilt("getDisplayInformation");
}

P<IArray> CSystem::getNetworkAdapters() {
  notBuilt("getNetworkAdapters");
}

P<IFileTimes> CSystem::getFileTimes(const IURI& uri) {
  return P<IFileTimes>::adopt(new CFileTimes(uri));
}

String CSystem::makeValidFileName(const String& /*name*/, const String& /*replacement*/) {
  notBuilt("makeValidFileName");
}

String CSystem::makeValidPath(const String& /*path*/, const String& /*replacement*/,
                              bool /*keepDriveColon*/) {
  notBuilt("makeValidPath");
}

bool CSystem::setExecutionState(uint8_t /*flags*/) {
  notBuilt("setExecutionState");
}

P<IURI> CSystem::composeURI(const IURI& /*uri*/, const IURI& /*sourceBase*/,
                            const IURI& /*targetBase*/) {
  notBuilt("composeURI");
}

uint32_t CSystem::getDllVersion(const String& /*libraryName*/) {
  notBuilt("getDllVersion");
}

uint32_t CSystem::getShell32Version() {
  notBuilt("getShell32Version");
}

uint32_t CSystem::getShlwapiVersion() {
  notBuilt("getShlwapiVersion");
}

uint32_t CSystem::getComctl32Version() {
  notBuilt("getComctl32Version");
}

bool CSystem::isShell32AtLeast(uint32_t /*major*/, uint32_t /*minor*/) {
  notBuilt("isShell32AtLeast");
}

bool CSystem::isShlwapiAtLeast(uint32_t /*major*/, uint32_t /*minor*/) {
  notBuilt("isShlwapiAtLeast");
}

bool CSystem::isComctl32AtLeast(uint32_t /*major*/, uint32_t /*minor*/) {
  notBuilt("isComctl32AtLeast");
}

ITEMIDLIST* CSystem::splitIdList(const ITEMIDLIST* /*list*/, ITEMIDLIST** /*last*/) {
  notBuilt("splitIdList");
}

void* CSystem::getParentFolder(const ITEMIDLIST* /*list*/, REFIID /*id*/, ITEMIDLIST** /*last*/) {
  notBuilt("getParentFolder");
}

void* CSystem::bindToFolder(const ITEMIDLIST* /*list*/, REFIID /*id*/) {
  notBuilt("bindToFolder");
}

void* CSystem::getUIObjectOf(const ITEMIDLIST* /*list*/, REFIID /*id*/, HWND /*owner*/) {
  notBuilt("getUIObjectOf");
}

ITEMIDLIST* CSystem::getShortcutTarget(const ITEMIDLIST* /*list*/, bool /*cloneWhenNoTarget*/) {
  notBuilt("getShortcutTarget");
}

IShellFolder* CSystem::getDesktopShellFolder() {
  notBuilt("getDesktopShellFolder");
}

String CSystem::idListToPath(const ITEMIDLIST* /*list*/, bool /*resolveShortcut*/) {
  notBuilt("idListToPath");
}

P<IURI> CSystem::idListToFileURI(const ITEMIDLIST* /*list*/, bool /*resolveShortcut*/) {
  notBuilt("idListToFileURI");
}

ITEMIDLIST* CSystem::cloneIdList(const ITEMIDLIST* /*list*/) {
  notBuilt("cloneIdList");
}

void CSystem::shellFree(void* /*memory*/) {
  notBuilt("shellFree");
}

void* CSystem::shellAlloc(uint32_t /*byteCount*/) {
  notBuilt("shellAlloc");
}

bool CSystem::isNT() {
  return isWindowsNT();
}

bool CSystem::isWin98OrNT5() {
  notBuilt("isWin98OrNT5");
}

bool CSystem::isWinMeOrNT5() {
  notBuilt("isWinMeOrNT5");
}

bool CSystem::isNT5OrLater() {
  notBuilt("isNT5OrLater");
}

bool CSystem::isNT5MinorAtLeast1() {
  notBuilt("isNT5MinorAtLeast1");
}

bool CSystem::isNT51OrLater() {
  notBuilt("isNT51OrLater");
}

bool CSystem::isNT6OrLater() {
  notBuilt("isNT6OrLater");
}

bool CSystem::isNT61OrLater() {
  notBuilt("isNT61OrLater");
}

bool CSystem::isNT62OrLater() {
  notBuilt("isNT62OrLater");
}

P<IURI> CSystem::getSpecialFolderURI(int /*csidl*/) {
  notBuilt("getSpecialFolderURI");
}

bool CSystem::isRecycleBin(const IURI& /*uri*/) {
  notBuilt("isRecycleBin");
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

void CSystem::notBuilt(const char* operation) const {
  throw CMethodNotImplementedError(String::copyOf(operation), this, nullptr);
}

}  // namespace ovra::win32
