#include "win32/system/CSystem.h"

#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>
#include "core/collections/CPartitionedBucket.h"
#include "core/collections/IEnum.h"
#include "core/errors/CError.h"
#include "core/errors/CException.h"
#include "core/errors/CFileError.h"
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CNoSuchObjectError.h"
#include "core/errors/CURIFormatError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/errors/localize.h"
#include "core/numbers/CMersenneTwisterRandomNumberGenerator.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "core/win32/ModuleInstance.h"
#include "core/win32/TScopedHandle.h"
#include "core/win32/Win32Error.h"
#include "core/win32/WindowsVersion.h"
#include "core/win32/outputDebugString.h"
#include "streams/IInStream.h"
#include "streams/IOutStream.h"
#include "streams/manager/OpenStream.h"
#include "streams/stores/IValueStore.h"
#include "streams/uri/CURI.h"
#include "streams/win32/CRegistryValueStore.h"
#include "streams/win32/NativePaths.h"
#include "text/CStringFormat.h"
#include "win32/filesystem/CFileOperations.h"
#include "win32/filesystem/CFileSystem.h"
#include "win32/filesystem/CFileTimes_win.h"
#include "win32/filesystem/CItemIDList.h"
#include "win32/filesystem/files/FindEntry.h"
#include "win32/filesystem/FolderNames.h"
#include "win32/filesystem/IFileObject.h"
#include "win32/filesystem/IFileSystemManager.h"
#include "win32/filesystem/IProgressListener.h"
#include "win32/filesystem/ItemIDListURIs.h"
#include "win32/filesystem/NestedPaths.h"
#include "win32/system/information/CDisplayInformation.h"
#include "win32/system/information/CProcessorInformation.h"
#include "win32/system/IAction.h"
#include "win32/system/time/ITimeManager.h"
#include "win32/system/nativePathToURIViaSystem.h"
#include "win32/system/information/NetworkAdapters.h"
#include "win32/system/information/WindowsDescription.h"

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
// Posted to the message window to wake a thread that waits for messages; no one
// handles it.
constexpr UINT kQuitMessage = WM_USER + 333;
constexpr uint32_t kVersionNotAsked = 0xFFFFFFFFu;
// What a library that tells no version counts as.
constexpr uint32_t kVersion4 = 0x40000u;

// EXTENDED_NAME_FORMAT's NameSamCompatible: domain\user.
constexpr int kNameSamCompatible = 2;
// The name size taken when the size query succeeds instead of asking for a buffer.
constexpr DWORD kUnknownNameSize = 1000;
// The units the name buffer has beyond the size that Windows asked for.
constexpr DWORD kNameSlack = 10;
constexpr DWORD kAssociationUnits = 260;
// SHGetPathFromIDListW writes up to MAX_PATH units; the room beyond is slack.
constexpr int kIdListPathUnits = 521;
// GetSystemMetrics(SM_DIGITIZER) bits.
constexpr int kDigitizerReady = 0x80;
constexpr int kDigitizerMultiInput = 0x40;
constexpr int kDigitizerIntegratedTouch = 0x01;
// setExecutionState's flags.
constexpr uint8_t kKeepSystemAwake = 8;
constexpr uint8_t kKeepDisplayOn = 4;
constexpr uint8_t kUntilChanged = 2;
// The shell folder class of the recycle bin.
constexpr CLSID kRecycleBinClassId = {
    0x645FF040, 0x5081, 0x101B, {0x9F, 0x08, 0x00, 0xAA, 0x00, 0x2F, 0x95, 0x4E}};

constexpr DWORD kFirstFolderPathUnits = 520;
constexpr size_t kSpecialFolderPathUnits = 1040;
constexpr int kUniqueNameAttempts = 10000;
constexpr int kAsideNameAttempts = 100;
// copyToLocalFile's numbered names: at most this many are tried.
constexpr int kNumberedNameAttempts = 1000;
constexpr size_t kLocalCopyBufferSize = 65536;
constexpr int32_t kLocalCopyReadSize = 65535;
constexpr DWORD kGrowingSourceWaitMs = 250;
constexpr const wchar_t* kShellFolders =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// What Windows refuses in a file name; a path keeps its "/" separators.
constexpr const wchar_t* kForbiddenInNames = L"<>:\"/\\|?*\t\n\r";
constexpr const wchar_t* kForbiddenInPaths = L"<>:\"\\|?*\t\n\r";

// A copy of the text for Windows calls.
std::wstring wideOf(const String& text) {
  const String wide = toWCharString(text);
  return std::wstring(static_cast<const wchar_t*>(wide->data()),
                      static_cast<size_t>(wide->byteLength()) / sizeof(wchar_t));
}

bool endsWithSeparator(const String& path) {
  const int length = path->length();
  return length > 0 && (path->charAt(length - 1) == L'\\' || path->charAt(length - 1) == L'/');
}

// The path with a separator at its end, unless it ends in "/" or "\\" already.
String withSeparator(const String& path, wchar_t separator) {
  const unsigned int last = path->length() > 0 ? path->charAt(path->length() - 1) : 0;
  if (last == L'/' || last == L'\\') return path;
  const wchar_t text[] = {separator, L'\0'};
  return path + String::copyOf(text);
}

// The text of a Windows call that fills a buffer of a given size and answers the
// length written, or the size it needs when the buffer is too small, or 0 on failure,
// which raises the Win32 error.
template <typename Ask>
String askForPath(Ask ask) {
  std::vector<wchar_t> buffer(kFirstFolderPathUnits + 1, L'\0');
  DWORD length = ask(kFirstFolderPathUnits, buffer.data());
  while (length >= buffer.size() - 1) {
    buffer.assign(length + 2, L'\0');
    length = ask(static_cast<DWORD>(buffer.size() - 1), buffer.data());
  }
  if (length == 0) throwError(GetLastError(), String(String::Null()), nullptr);
  return String::copyOf(buffer.data(), static_cast<int>(length));
}

// The CSIDL of a special-folder kind, -1 for an unknown kind.
int specialFolderCSIDL(int32_t kind) {
  static const int csidls[] = {CSIDL_PERSONAL,        CSIDL_MYMUSIC,        CSIDL_MYVIDEO,
                               CSIDL_MYPICTURES,      CSIDL_PERSONAL,       CSIDL_STARTUP,
                               CSIDL_COMMON_PICTURES, CSIDL_COMMON_VIDEO,   CSIDL_COMMON_MUSIC,
                               CSIDL_PROFILE,         CSIDL_NETWORK,        CSIDL_DRIVES};
  if (kind < 0 || kind >= static_cast<int32_t>(sizeof(csidls) / sizeof(csidls[0]))) return -1;
  return csidls[kind];
}

// The hidden windows' procedure and the timer's listener are code of this module. A
// host may unload the module from a thread other than the windows' one, where they
// cannot be destroyed; the next message would then run unmapped code. So once the
// system has a window the module stays until the process ends.
void keepModuleLoaded() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(getModuleInstance()), &module);
}

const wchar_t* wideData(const String& wide) {
  return static_cast<const wchar_t*>(wide->data());
}

// Whether the URI names a Windows path: a "file" URI or one without a scheme.
bool isPathURI(const IURI& uri) {
  return !uri.hasScheme() || uri.isScheme(String(L"file"));
}

// Paths reach the shell only rooted: the shell would look for a relative name in the
// current folder (a drive's, for "C:name") and along the search path, where something
// else could stand in for it.
void requireRootedPath(const IURI& uri, const String& path) {
  const unsigned int first = path->charAt(0);
  const bool rooted = first == L'\\';
  const bool underDrive = ((first >= L'A' && first <= L'Z') || (first >= L'a' && first <= L'z')) &&
                          path->charAt(1) == L':' && path->charAt(2) == L'\\';
  if (!rooted && !underDrive) throw CURIFormatError(&uri);
}

// Hands a move's progress to its listener and remembers whether it said to stop.
class CStopRecorder : public CObject, public virtual IProgressListener {
public:
  explicit CStopRecorder(IProgressListener* listener) : listener(listener) {}

  bool onProgress(int64_t done, int64_t total) override {
    return noted(listener->onProgress(done, total));
  }
  bool onFileProgress(const String& name, int64_t done, int64_t total) override {
    return noted(listener->onFileProgress(name, done, total));
  }

  bool stopped = false;

private:
  bool noted(bool going) {
    stopped = stopped || !going;
    return going;
  }

  P<IProgressListener> listener;
};

// A move to another volume, which Windows makes by a copy and a deletion of the source:
// here the copy is one of the file system's, which tells the listener its progress
// and replaces a destination only once it is whole. False when the listener stopped
// the copy; the source then stays. A source that cannot be deleted after the copy
// stays, as Windows leaves it, and the debugger output tells. Throws what the copy
// throws.
bool moveAcrossVolumes(IFileSystem& files, const IURI& source, const IURI& destination,
                       bool overwrite, IProgressListener* listener) {
  const P<CStopRecorder> recorder =
      listener ? P<CStopRecorder>::adopt(new CStopRecorder(listener)) : P<CStopRecorder>();
  files.copyFile(source, destination, overwrite, recorder.get());
  if (recorder && recorder->stopped) return false;
  try {
    files.deleteFile(source, false);
  } catch (const CError&) {
    String text;
    const String line = String("CSystem::moveFile -> the source '") + source.toString(text) +
                        L"' could not be deleted\n";
    outputDebugString(wideData(toWCharString(line)));
  }
  return true;
}

// The bytes of a list's items, its terminator left out; the list is well formed.
uint32_t itemBytes(const ITEMIDLIST* list) {
  uint32_t bytes = 0;
  const BYTE* at = reinterpret_cast<const BYTE*>(list);
  for (USHORT size; (size = reinterpret_cast<const SHITEMID*>(at + bytes)->cb) != 0;)
    bytes += size;
  return bytes;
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

uint32_t CSystem::getProcessId() {
  return GetCurrentProcessId();
}

String CSystem::getOSDescription() {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
    // Older systems know only the short record.
    info = {};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)))
      return String(L"unsupported Windows verison.");
  }
  SYSTEM_INFO system = {};
  using GetSystemInfoFunction = void(WINAPI*)(SYSTEM_INFO*);
  // The native form tells a 64-bit Windows under this 32-bit process; older systems
  // lack it.
  auto getNativeSystemInfo = reinterpret_cast<GetSystemInfoFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetNativeSystemInfo")));
  if (getNativeSystemInfo) {
    getNativeSystemInfo(&system);
  } else {
    GetSystemInfo(&system);
  }

  WindowsFacts facts;
  facts.major = info.dwMajorVersion;
  facts.minor = info.dwMinorVersion;
  facts.build = info.dwBuildNumber;
  facts.platformId = info.dwPlatformId;
  facts.productType = info.wProductType;
  facts.suiteMask = info.wSuiteMask;
  facts.servicePack = String::copyOf(info.szCSDVersion, -1);
  facts.processorArchitecture = system.wProcessorArchitecture;
  if (facts.platformId == VER_PLATFORM_WIN32_NT && facts.major == 6) {
    using GetProductInfoFunction = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, DWORD*);
    auto getProductInfo = reinterpret_cast<GetProductInfoFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetProductInfo")));
    DWORD product = 0;
    if (getProductInfo && getProductInfo(facts.major, facts.minor, 0, 0, &product))
      facts.productInfo = product;
    if (facts.minor == 2) facts.isWindows81 = verifyWindowsVersion(6, 3, 0);
  }
  if (facts.platformId == VER_PLATFORM_WIN32_NT && facts.major == 5 && facts.minor == 2)
    facts.isServerR2 = GetSystemMetrics(SM_SERVERR2) != 0;
  return describeWindows(facts);
}

ISystem::OSVersion CSystem::getOSVersion() {
  OSVersion version;
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  GetVersionExW(&info);
  version.major = info.dwMajorVersion;
  version.minor = info.dwMinorVersion;
  version.build = info.dwBuildNumber;
  version.platformId = info.dwPlatformId;
  version.description = getOSDescription();
  version.isNT = version.platformId == VER_PLATFORM_WIN32_NT;
  // Without the extended record the service pack stays 0.0.
  OSVERSIONINFOEXW extended = {};
  extended.dwOSVersionInfoSize = sizeof(extended);
  if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended))) {
    version.servicePackMajor = extended.wServicePackMajor;
    version.servicePackMinor = extended.wServicePackMinor;
  }
  // Windows tells 6.2 to a program that does not declare 8.1.
  if (verifyWindowsVersion(6, 3, 0)) version.minor = 3;
  return version;
}

ISystem::MemoryStatus CSystem::getMemoryStatus() {
  MEMORYSTATUSEX memory = {};
  memory.dwLength = sizeof(memory);
  MemoryStatus status;
  if (!GlobalMemoryStatusEx(&memory)) return status;
  status.totalVirtual = memory.ullTotalVirtual;
  status.availableVirtual = memory.ullAvailVirtual;
  status.totalPhysical = memory.ullTotalPhys;
  status.availablePhysical = memory.ullAvailPhys;
  return status;
}

uint32_t CSystem::getProcessorCount() {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

P<IProcessorInformation> CSystem::getProcessorInformation() {
  return P<IProcessorInformation>::adopt(new CProcessorInformation());
}

ISystem::IdleCallbackNode** CSystem::getIdleCallbackList() {
  return &idleCallbacks;
}

void CSystem::shellOpen(const IURI& uri) {
  // Another scheme goes as its text, so that a link opens as Windows opens it.
  const String path = toWCharString(uriToNativePath(uri, true));
  if (isPathURI(uri)) requireRootedPath(uri, path);
  shellFunctions.shellExecute(nullptr, L"open", wideData(path), nullptr, nullptr, SW_SHOWNORMAL);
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

P<IURI> CSystem::getAssociatedExecutable(const IURI& uri) {
  if (!isPathURI(uri)) throw CURITypeNotSupportedError(&uri);
  const String path = toWCharString(ovra::uriToNativePath(uri, false));
  requireRootedPath(uri, path);
  wchar_t buffer[kAssociationUnits + 1] = {};
  DWORD count = kAssociationUnits;
  if (FAILED(shellFunctions.assocQueryString(ASSOCF_INIT_DEFAULTTOSTAR, ASSOCSTR_EXECUTABLE,
                                             wideData(path), L"open", buffer, &count)))
    return P<IURI>();
  return ovra::nativePathToURI(String::copyOf(buffer));
}

P<IURI> CSystem::getLocalAppDataFolder() {
  if (P<IURI> folder = getSpecialFolderURI(CSIDL_LOCAL_APPDATA)) return folder;
  const String none{String::Null()};
  String path = readRegistryString(HKEY_CURRENT_USER, String(kShellFolders),
                                   String(L"Local AppData"), none);
  if (path->isNull()) {
    path = readRegistryString(HKEY_CURRENT_USER, String(kShellFolders), String(L"AppData"), none);
  }
  if (path->isEmpty()) return isNT() ? P<IURI>() : getFirstFixedDriveURI();
  return nativePathToURI(withSeparator(path, L'\\'));
}

P<IURI> CSystem::getDesktopFolder() {
  if (P<IURI> folder = getSpecialFolderURI(CSIDL_DESKTOPDIRECTORY)) return folder;
  const String path = readRegistryString(HKEY_CURRENT_USER, String(kShellFolders),
                                         String(L"Desktop"), String(String::Null()));
  if (path->isNull()) return P<IURI>();
  return nativePathToURI(withSeparator(path, L'\\'));
}

P<IURI> CSystem::getCurrentDirectory() {
  const String current = askForPath([](DWORD size, wchar_t* buffer) {
    return GetCurrentDirectoryW(size, buffer);
  });
  const String full = askForPath([&current](DWORD size, wchar_t* buffer) {
    return GetFullPathNameW(static_cast<const wchar_t*>(toWCharString(current)->data()), size,
                            buffer, nullptr);
  });
  return nativePathToURI(withSeparator(full, L'\\'));
}

String CSystem::getUserName() {
  const String fromSystem{String::Null()};
  if (getUserNameEx) {
    ULONG size = 0;
    if (getUserNameEx(kNameSamCompatible, nullptr, &size)) {
      size = kUnknownNameSize;
    } else if (const DWORD error = GetLastError(); error != ERROR_MORE_DATA) {
      throwError(error, fromSystem, nullptr);
    }
    // Zeroed throughout, so that the text ends inside the buffer whatever Windows wrote.
    std::vector<wchar_t> buffer(size + kNameSlack + 1, L'\0');
    ULONG length = size + kNameSlack;
    if (!getUserNameEx(kNameSamCompatible, buffer.data(), &length))
      throwError(GetLastError(), fromSystem, nullptr);
    return String::copyOf(buffer.data());
  }
  DWORD size = 0;
  if (GetUserNameA(nullptr, &size)) {
    size = kUnknownNameSize;
  } else if (const DWORD error = GetLastError(); error != ERROR_INSUFFICIENT_BUFFER) {
    throwError(error, fromSystem, nullptr);
  }
  std::vector<char> buffer(size + kNameSlack + 1, '\0');
  DWORD length = size + kNameSlack;
  if (!GetUserNameA(buffer.data(), &length)) throwError(GetLastError(), fromSystem, nullptr);
  return String::copyOf(buffer.data());
}

P<IURI> CSystem::getSpecialFolder(int32_t kind) {
  const int csidl = specialFolderCSIDL(kind);
  P<IURI> folder;
  if (csidl >= 0) folder = getSpecialFolderURI(csidl);
  if (!folder && kind != kDocumentsFolder && kind != kPersonalFolder) {
    folder = getSpecialFolderURI(CSIDL_PERSONAL);
  }
  if (!folder) {
    const String path = readRegistryString(HKEY_CURRENT_USER, String(kShellFolders),
                                           String(L"Personal"), String(String::Null()));
    if (!path->isNull()) folder = nativePathToURI(withSeparator(path, L'\\'));
  }
  if (!folder && !isNT()) folder = getFirstFixedDriveURI();
  return folder;
}

P<IURI> CSystem::getSpecialFolderIdList(int32_t kind) {
  P<IURI> folder;
  if (kind == kPublicMusicFolder) {
    folder = getSpecialFolderURI(CSIDL_COMMON_MUSIC);
  } else if (kind >= kDocumentsFolder && kind <= kProfileFolder) {
    folder = getSpecialFolderShellIdURI(specialFolderCSIDL(kind));
  }
  if (!folder && kind != kDocumentsFolder && kind != kPersonalFolder) {
    folder = getSpecialFolderShellIdURI(CSIDL_PERSONAL);
  }
  return folder;
}

P<IURI> CSystem::getWindowsFolder() {
  const String path = askForPath([](DWORD size, wchar_t* buffer) {
    return GetWindowsDirectoryW(buffer, size);
  });
  return nativePathToURI(withSeparator(path, L'\\'));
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

P<IURI> CSystem::createTempFile(const String& prefix, const String& suffix) {
  P<IURI> file = createUniqueFile(*getTempFolder(), prefix, suffix);
  tempFiles->add(file);
  return file;
}

void CSystem::deleteTempFiles() {
  for (int i = 0; i < tempFiles->size(); ++i) {
    IURI* file = cast<IURI>(tempFiles->getAt(i));
    if (file && exists(*file)) deleteFile(*file);
  }
  tempFiles->clear();
}

P<IURI> CSystem::createUniqueFile(const IURI& folder, const String& prefix,
                                  const String& suffix) {
  if (!isFolder(folder)) createFolder(folder, false);
  return createUniqueEntry(folder, prefix, suffix, false);
}

P<IURI> CSystem::createTempFolder(const String& prefix, const String& suffix) {
  return createUniqueFolder(*getTempFolder(), prefix, suffix);
}

P<IURI> CSystem::createUniqueFolder(const IURI& folder, const String& prefix,
                                    const String& suffix) {
  return createUniqueEntry(folder, prefix, suffix, true);
}

const String& CSystem::getLineSeparator() {
  return lineSeparator;
}

bool CSystem::exists(const IURI& uri) {
  if (uri.isScheme(String(L"file"))) return pathConverter->exists(uri);
  return getFileSystemManager()->isFile(uri);
}

bool CSystem::isFolder(const IURI& uri) {
  if (!uri.isScheme(String(L"file"))) return getFileSystemManager()->isFolder(uri);
  String path = uriToNativePath(uri, false);
  if (path->isNull()) return false;
  if (!path->startsWith(L"\\\\?\\")) {
    // "\." after the name: only a folder answers.
    path = withSeparator(path, L'\\') + L".";
  } else if (endsWithSeparator(path) && !path->endsWith(":\\")) {
    path = path.substring(0, path->length() - 1);
  }
  const DWORD attributes = GetFileAttributesW(wideOf(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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

void CSystem::moveFile(const IURI& source, const IURI& destination, bool overwrite,
                       IProgressListener* listener) {
  if (!bothFileURIs(source, destination)) {
    getFileSystemManager()->moveFile(source, destination, overwrite, listener);
    return;
  }
  const P<IProgressListener> held(listener);
  const int64_t size = getFileSize(source);
  const String from = nativePathOrThrow(source);
  const String to = nativePathOrThrow(destination);
  const char* key = "ovra.CSystem.MoveFileFailed";
  const char* text = "Error moving file '%SRC%' to '%DEST%'.";
  // Told to stop, the move leaves the source where it is, as a stopped copy does.
  if (listener && !listener->onProgress(0, size)) return;
  if (isCaseOnlyRename(from, to)) {
    if (!renameThroughSibling(from, to)) throwMoveError(key, text, source, destination);
    if (listener) listener->onProgress(size, size);
    return;
  }
  // Replacing renames over the old file, which goes only once the new one is in place.
  const DWORD flags = overwrite ? MOVEFILE_REPLACE_EXISTING : 0;
  bool moved = MoveFileExW(wideOf(from).c_str(), wideOf(to).c_str(), flags) != FALSE;
  const DWORD error = moved ? ERROR_SUCCESS : GetLastError();
  if (!moved && overwrite && error == ERROR_ACCESS_DENIED) {
    // A read-only file is replaced as well; it keeps its flag when the move fails.
    const DWORD attributes = GetFileAttributesW(wideOf(to).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      SetFileAttributesW(wideOf(to).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
      moved = MoveFileExW(wideOf(from).c_str(), wideOf(to).c_str(), flags) != FALSE;
      if (!moved) SetFileAttributesW(wideOf(to).c_str(), attributes);
    }
  }
  if (!moved && error == ERROR_NOT_SAME_DEVICE) {
    try {
      if (!moveAcrossVolumes(*ownFileSystem, source, destination, overwrite, listener)) return;
    } catch (const CFileError&) {
      throwMoveError(key, text, source, destination);
    }
    moved = true;
  }
  if (!moved) throwMoveError(key, text, source, destination);
  if (listener) listener->onProgress(size, size);
}

void CSystem::moveFile(const IURI& source, const IURI& destination, bool overwrite) {
  moveFile(source, destination, overwrite, nullptr);
}

void CSystem::moveFolder(const IURI& source, const IURI& destination, bool overwrite) {
  if (!bothFileURIs(source, destination)) {
    getFileSystemManager()->moveFolder(source, destination, overwrite);
    return;
  }
  const char* key = "ovra.CSystem.MoveFolderFailed";
  const char* text = "Error moving folder '%SRC%' to '%DEST%'.";
  const String from = nativePathOrThrow(source);
  const String to = nativePathOrThrow(destination);
  // A new letter case of its own name is a rename, whatever overwrite says.
  if (isCaseOnlyRename(from, to)) {
    if (!renameThroughSibling(from, to)) throwMoveError(key, text, source, destination);
    return;
  }
  // A folder cannot go into itself, and replacing its own ancestor would delete it.
  if (arePathsNested(from, to)) throwMoveError(key, text, source, destination);
  if (MoveFileW(wideOf(from).c_str(), wideOf(to).c_str())) return;
  const DWORD error = GetLastError();
  if (!overwrite || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)) {
    throwMoveError(key, text, source, destination);
  }
  // The old folder steps aside under a free name beside it, and goes for good only
  // once the new one is in place; a failed move puts it back.
  const String destinationPath = endsWithSeparator(to) ? to.substring(0, to->length() - 1) : to;
  String aside;
  bool stepped = false;
  for (int attempt = 0; attempt < kAsideNameAttempts && !stepped; ++attempt) {
    CStringFormat name{String("%s.old-%08X")};
    name.doString(destinationPath);
    name.doInt(getRandomNumberGenerator()->next(), false);
    aside = name.getString();
    stepped = MoveFileW(wideOf(destinationPath).c_str(), wideOf(aside).c_str()) != FALSE;
    const DWORD asideError = GetLastError();
    if (!stepped && asideError != ERROR_FILE_EXISTS && asideError != ERROR_ALREADY_EXISTS) break;
  }
  if (!stepped) throwMoveError(key, text, source, destination);
  if (!MoveFileW(wideOf(from).c_str(), wideOf(destinationPath).c_str())) {
    MoveFileW(wideOf(aside).c_str(), wideOf(destinationPath).c_str());
    throwMoveError(key, text, source, destination);
  }
  // The move is done. What of the old folder will not go (a file in it held open) stays
  // under its aside name, which the debugger output tells.
  BOOL noCancel = FALSE;
  CFileOperations oldFolder(pathConverter, &noCancel);
  if (!oldFolder.deleteFolderTreeLeniently(aside)) {
    outputDebugString(wideOf(String("CSystem::moveFolder -> the old folder '") + aside +
                             L"' could not be deleted entirely\n")
                          .c_str());
  }
}

void CSystem::copyFile(const IURI& source, const IURI& destination, bool overwrite,
                       IProgressListener* listener) {
  if (bothFileURIs(source, destination)) {
    ownFileSystem->copyFile(source, destination, overwrite, listener);
  } else {
    getFileSystemManager()->copyFile(source, destination, overwrite, listener);
  }
}

void CSystem::copyFile(const IURI& source, const IURI& destination, bool overwrite) {
  copyFile(source, destination, overwrite, nullptr);
}

P<IURI> CSystem::copyToLocalFile(const IURI& folderURI, const IURI& uri,
                                 IProgressListener* listener) {
  if (uri.getScheme() == String(L"file")) return createURI(uri);
  // A folder URI without its final "/" names the folder all the same: the copy goes in.
  const P<IURI> inside = asFolderURI(folderURI);
  const IURI& folder = *inside;
  const P<CMersenneTwisterRandomNumberGenerator> numbers =
      CMersenneTwisterRandomNumberGenerator::create();
  getSystem()->createFolder(folder, false);
  const P<IFileObject> item = getFileSystemManager()->getFileObject(uri);
  if (!item) return P<IURI>();
  const String name = makeValidFileName(item->getName(), String(L"_"));
  P<IURI> target = localFileIn(folder, name);
  if (!target) {
    throw CInvalidArgError(String("no file name in the folder: '") + name + "'",
                           String("CSystem::copyToLocalFile"), this, nullptr);
  }
  const IString::Position dot = name->findLast(".", -1);
  const String stem = dot.isEnd() ? name : name.substring(IString::Position(), dot);
  const String extension = dot.isEnd() ? String() : name.substring(dot, IString::Position::end());
  for (int attempt = 0; getSystem()->exists(*target); ++attempt) {
    if (attempt == kNumberedNameAttempts) {
      throw CError(CStringFormat(String("no free name for local filecopy: uri: %s"))
                       .pushString(uri.toASCIIString())
                       .getString(),
                   String(String::Null()));
    }
    CStringFormat candidate{String("%s-%d%s")};
    candidate.doString(stem);
    candidate.doInt((numbers->next() >> 1) % 100000, false);
    candidate.doString(extension);
    target = localFileIn(folder, candidate.getString());
  }
  const P<IInStream> in = openInStream(uri, IStreamFactory::kShareRead);
  if (!in) {
    throw CError(CStringFormat(String("could not open in stream for local filecopy: uri: %s"))
                     .pushString(uri.toASCIIString())
                     .getString(),
                 String(String::Null()));
  }
  const P<IOutStream> out =
      openOutStream(*target, IStreamFactory::kShareNone, IStreamFactory::kCreateAlways, false);
  if (!out) {
    throw CError(
        CStringFormat(String("could not open target out stream for local filecopy: uri: %s"))
            .pushString(target->toASCIIString())
            .getString(),
        String(String::Null()));
  }
  std::vector<char> buffer(kLocalCopyBufferSize);
  while (!in->isEOF()) {
    const int32_t count = in->readLax(buffer.data(), kLocalCopyReadSize);
    if (listener && count > 0 && !listener->onFileProgress(name, in->getPosition(), in->getSize())) {
      // The partial copy stays, as a cancelled download does.
      out->close();
      return P<IURI>();
    }
    if (count == 0) {
      // The source may still be growing.
      Sleep(kGrowingSourceWaitMs);
      continue;
    }
    out->write(buffer.data(), count);
  }
  // The copy is whole only once its stream is closed.
  out->close();
  in->close();
  return target;
}

bool CSystem::deleteFile(const IURI& uri) {
  if (uri.isEmpty()) return false;
  return fileSystemFor(uri)->deleteFile(uri, false);
}

bool CSystem::deleteFileToRecycleBin(const IURI& uri) {
  return fileSystemFor(uri)->deleteFile(uri, true);
}

bool CSystem::deleteFolder(const IURI& uri) {
  if (uri.isEmpty()) return false;
  return fileSystemFor(uri)->deleteFolder(uri, false);
}

bool CSystem::deleteFolderTree(const IURI& uri) {
  if (uri.isEmpty()) return false;
  return fileSystemFor(uri)->deleteFolderTree(uri, false);
}

bool CSystem::deleteFolderToRecycleBin(const IURI& uri) {
  return fileSystemFor(uri)->deleteFolder(uri, true);
}

bool CSystem::createFolder(const IURI& uri, bool failIfExists) {
  return fileSystemFor(uri)->createFolder(uri, failIfExists);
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

bool CSystem::hasTouchInput() {
  // Windows XP and Server 2003 report digitizers that are no touch screens.
  if (isNT5MinorAtLeast1()) return false;
  const int digitizer = shellFunctions.getSystemMetrics(SM_DIGITIZER);
  if (!(digitizer & kDigitizerReady)) return false;
  return (digitizer & (kDigitizerMultiInput | kDigitizerIntegratedTouch)) != 0;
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

P<IArray> CSystem::getDisplayInformation() {
  P<IArray> displays = createArray();
  for (DWORD index = 0;; ++index) {
    DISPLAY_DEVICEW device = {};
    device.cb = sizeof(device);
    if (!EnumDisplayDevicesW(nullptr, index, &device, EDD_GET_DEVICE_INTERFACE_NAME)) break;
    if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)
      displays->add(P<IBase>::adopt(new CDisplayInformation(device)));
  }
  return displays;
}

P<IArray> CSystem::getNetworkAdapters() {
  return listNetworkAdapters(nullptr);
}

P<IFileTimes> CSystem::getFileTimes(const IURI& uri) {
  return P<IFileTimes>::adopt(new CFileTimes(uri));
}

String CSystem::makeValidFileName(const String& name, const String& replacement) {
  return replaceForbidden(name, String(kForbiddenInNames), replacement, -1);
}

String CSystem::makeValidPath(const String& path, const String& replacement,
                              bool keepDriveColon) {
  int driveColon = -1;
  if (keepDriveColon) driveColon = path->charAt(0) == L'/' ? 2 : 1;
  return replaceForbidden(path, String(kForbiddenInPaths), replacement, driveColon);
}

bool CSystem::setExecutionState(uint8_t flags) {
  EXECUTION_STATE state = 0;
  if (flags & kKeepSystemAwake) state |= ES_SYSTEM_REQUIRED;
  if (flags & kKeepDisplayOn) state |= ES_DISPLAY_REQUIRED;
  if (flags & kUntilChanged) state |= ES_CONTINUOUS;
  return SetThreadExecutionState(state) != 0;
}

P<IURI> CSystem::composeURI(const IURI& uri, const IURI& sourceBase, const IURI& targetBase) {
  const auto isAbsoluteFolder = [](const IURI& base) {
    return !base.isEmpty() && !base.isRelative() && base.isFolder();
  };
  if (uri.isEmpty()) return P<IURI>();
  if (!uri.isRelative() && !isAbsoluteFolder(sourceBase)) return P<IURI>();
  if (!isAbsoluteFolder(targetBase)) return P<IURI>();
  P<IURI> composed = uri.clone();
  if (!composed->isRelative()) {
    composed->makeRelativeTo(sourceBase);
    if (!composed->isRelative()) return P<IURI>();
  }
  const String none{String::Null()};
  if (targetBase.isScheme(String(L"file")) && sourceBase.getScheme() != targetBase.getScheme()) {
    // Each character that a Windows path cannot hold becomes its escape, and the "%"
    // of every escape a "_", so that the path names a file and never a pattern.
    String path = composed->getPath();
    if (path->startsWith(L"/")) path = path.substring(1);
    path = makeValidPath(path, none, false).replaceAll(String("%"), String("_"));
    composed = makeURI(String::Null(), path);
  }
  if ((targetBase.isScheme(String(L"wpd")) || targetBase.isScheme(String(L"wmd"))) &&
      targetBase.hasFragment()) {
    String path = composed->getPath();
    if (path->startsWith(L"/")) path = path.substring(1);
    composed = P<IURI>::adopt(
        new CURI(none, path, none, none, none, none, targetBase.getFragment()));
  }
  composed->resolve(targetBase);
  // A reference with ".." segments, or one with an authority of its own, would land
  // outside the target tree.
  if (!composed->contains(targetBase) || composed->getAuthority() != targetBase.getAuthority()) {
    return P<IURI>();
  }
  return composed;
}

uint32_t CSystem::getDllVersion(const String& libraryName) {
  HMODULE library =
      LoadLibraryW(static_cast<const wchar_t*>(toWCharString(libraryName)->data()));
  if (!library) return 0;
  auto dllGetVersion = reinterpret_cast<DLLGETVERSIONPROC>(
      reinterpret_cast<void*>(GetProcAddress(library, "DllGetVersion")));
  uint32_t version = 0;
  if (dllGetVersion) {
    DLLVERSIONINFO info = {};
    info.cbSize = sizeof(info);
    if (dllGetVersion(&info) == S_OK) version = info.dwMajorVersion << 16 | info.dwMinorVersion;
  }
  FreeLibrary(library);
  return version;
}

uint32_t CSystem::getShell32Version() {
  return cachedDllVersion(shell32Version, "shell32.dll");
}

uint32_t CSystem::getShlwapiVersion() {
  return cachedDllVersion(shlwapiVersion, "shlwapi.dll");
}

uint32_t CSystem::getComctl32Version() {
  return cachedDllVersion(comctl32Version, "comctl32.dll");
}

bool CSystem::isShell32AtLeast(uint32_t major, uint32_t minor) {
  return getShell32Version() >= (major << 16 | minor);
}

bool CSystem::isShlwapiAtLeast(uint32_t major, uint32_t minor) {
  return getShlwapiVersion() >= (major << 16 | minor);
}

bool CSystem::isComctl32AtLeast(uint32_t major, uint32_t minor) {
  return getComctl32Version() >= (major << 16 | minor);
}

ITEMIDLIST* CSystem::splitIdList(const ITEMIDLIST* list, ITEMIDLIST** last) {
  if (last) *last = nullptr;
  if (!list) return nullptr;
  // The items before the last one, and the last one's size.
  const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
  uint32_t parentBytes = 0;
  uint32_t lastBytes = 0;
  for (USHORT size; (size = reinterpret_cast<const SHITEMID*>(bytes + parentBytes)->cb) != 0;) {
    if (reinterpret_cast<const SHITEMID*>(bytes + parentBytes + size)->cb == 0) {
      lastBytes = size;
      break;
    }
    parentBytes += size;
  }
  constexpr uint32_t terminator = sizeof(USHORT);
  auto* parent = static_cast<BYTE*>(shellAlloc(parentBytes + terminator));
  if (!parent) return nullptr;
  std::memcpy(parent, bytes, parentBytes);
  std::memset(parent + parentBytes, 0, terminator);
  if (last) {
    auto* item = static_cast<BYTE*>(shellAlloc(lastBytes + terminator));
    if (!item) {
      shellFree(parent);
      return nullptr;
    }
    std::memcpy(item, bytes + parentBytes, lastBytes);
    std::memset(item + lastBytes, 0, terminator);
    *last = reinterpret_cast<ITEMIDLIST*>(item);
  }
  return reinterpret_cast<ITEMIDLIST*>(parent);
}

void* CSystem::getParentFolder(const ITEMIDLIST* list, REFIID id, ITEMIDLIST** last) {
  if (last) *last = nullptr;
  ITEMIDLIST* parent = splitIdList(list, last);
  if (!parent) return nullptr;
  void* folder = bindToFolder(parent, id);
  shellFree(parent);
  if (!folder && last) {
    shellFree(*last);
    *last = nullptr;
  }
  return folder;
}

void* CSystem::bindToFolder(const ITEMIDLIST* list, REFIID id) {
  if (!list) return nullptr;
  IShellFolder* desktop = getDesktopShellFolder();
  if (!desktop) return nullptr;
  void* folder = nullptr;
  const HRESULT result = list->mkid.cb == 0
                             ? desktop->QueryInterface(id, &folder)
                             : desktop->BindToObject(list, nullptr, id, &folder);
  desktop->Release();
  return SUCCEEDED(result) ? folder : nullptr;
}

void* CSystem::getUIObjectOf(const ITEMIDLIST* list, REFIID id, HWND owner) {
  ITEMIDLIST* child = nullptr;
  auto* folder = static_cast<IShellFolder*>(getParentFolder(list, IID_IShellFolder, &child));
  if (!folder) return nullptr;
  void* object = nullptr;
  LPCITEMIDLIST children[] = {child};
  if (FAILED(folder->GetUIObjectOf(owner, 1, children, id, nullptr, &object))) object = nullptr;
  folder->Release();
  shellFree(child);
  return object;
}

ITEMIDLIST* CSystem::getShortcutTarget(const ITEMIDLIST* list, bool cloneWhenNoTarget) {
  ITEMIDLIST* target = nullptr;
  if (auto* link = static_cast<IShellLinkW*>(getUIObjectOf(list, IID_IShellLinkW, nullptr))) {
    if (FAILED(link->GetIDList(&target))) target = nullptr;
    link->Release();
  }
  if (!target && cloneWhenNoTarget) target = cloneIdList(list);
  return target;
}

IShellFolder* CSystem::getDesktopShellFolder() {
  IShellFolder* desktop = nullptr;
  if (SHGetDesktopFolder(&desktop) != S_OK) return nullptr;
  return desktop;
}

String CSystem::idListToPath(const ITEMIDLIST* list, bool resolveShortcut) {
  ITEMIDLIST* target = resolveShortcut ? getShortcutTarget(list, true) : nullptr;
  const ITEMIDLIST* item = resolveShortcut ? target : list;
  String path{String::Null()};
  if (!item) return path;
  bool isFolder = false;
  if (auto* folder = static_cast<IShellFolder*>(bindToFolder(item, IID_IShellFolder))) {
    isFolder = true;
    folder->Release();
  }
  wchar_t buffer[kIdListPathUnits] = {};
  if (SHGetPathFromIDListW(item, buffer)) {
    const size_t length = wcsnlen(buffer, kIdListPathUnits - 1);
    if (length > 0) {
      path = String::copyOf(buffer, static_cast<int>(length));
      const wchar_t end = buffer[length - 1];
      if (isFolder && end != L'/' && end != L'\\') path = path + L"\\";
    }
  }
  shellFree(target);
  return path;
}

P<IURI> CSystem::idListToFileURI(const ITEMIDLIST* list, bool resolveShortcut) {
  const String path = idListToPath(list, resolveShortcut);
  if (path->isNull()) return P<IURI>();
  return nativePathToURI(path);
}

ITEMIDLIST* CSystem::cloneIdList(const ITEMIDLIST* list) {
  if (!list) return nullptr;
  const uint32_t bytes = itemBytes(list) + sizeof(USHORT);
  void* copy = shellAlloc(bytes);
  if (copy) std::memcpy(copy, list, bytes);
  return static_cast<ITEMIDLIST*>(copy);
}

void CSystem::shellFree(void* memory) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) return;
  allocator->Free(memory);
  allocator->Release();
}

void* CSystem::shellAlloc(uint32_t byteCount) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) return nullptr;
  void* memory = allocator->Alloc(byteCount);
  allocator->Release();
  return memory;
}

bool CSystem::isNT() {
  return isWindowsNT();
}

bool CSystem::isWin98OrNT5() {
  return isWindowsVersionAtLeast(5, 0, 4, 10);
}

bool CSystem::isWinMeOrNT5() {
  return isWindowsVersionAtLeast(5, 0, 4, 90);
}

bool CSystem::isNT5OrLater() {
  return isWindowsVersionAtLeast(5, 0, kNever, kNever);
}

bool CSystem::isNT5MinorAtLeast1() {
  return isWindowsNTVersion(5, 1);
}

bool CSystem::isNT51OrLater() {
  return isWindowsVersionAtLeast(5, 1, kNever, kNever);
}

bool CSystem::isNT6OrLater() {
  return isWindowsVersionAtLeast(6, 0, kNever, kNever);
}

bool CSystem::isNT61OrLater() {
  return isWindowsVersionAtLeast(6, 1, kNever, kNever);
}

bool CSystem::isNT62OrLater() {
  return isWindowsVersionAtLeast(6, 2, kNever, kNever);
}

P<IURI> CSystem::getSpecialFolderURI(int csidl) {
  LPITEMIDLIST list = nullptr;
  const HRESULT located = shellFunctions.getSpecialFolderLocation(nullptr, csidl, &list);
  const TTaskMemory<ITEMIDLIST> owned(list);
  if (FAILED(located) || !list) return P<IURI>();
  std::vector<wchar_t> buffer(kSpecialFolderPathUnits, L'\0');
  if (SHGetPathFromIDListW(list, buffer.data())) {
    const String path = String::copyOf(buffer.data());
    return path->isEmpty() ? P<IURI>() : nativePathToURIViaSystem(withSeparator(path, L'/'));
  }
  // No file-system path: the network or the computer, for one.
  return itemIDListToURI(CItemIDList(list, true), true);
}

bool CSystem::isRecycleBin(const IURI& uri) {
  const String path = toWCharString(ovra::uriToNativePath(uri, false));
  ITEMIDLIST* list = nullptr;
  const HRESULT parsed = SHParseDisplayName(wideData(path), nullptr, &list, 0, nullptr);
  const TTaskMemory<ITEMIDLIST> owned(list);
  if (FAILED(parsed)) return false;
  bool recycleBin = false;
  IShellFolder* folder = nullptr;
  LPCITEMIDLIST child = nullptr;
  if (SUCCEEDED(
          SHBindToParent(list, IID_IShellFolder, reinterpret_cast<void**>(&folder), &child))) {
    SHDESCRIPTIONID description = {};
    if (SUCCEEDED(shellFunctions.getDataFromIDList(folder, child, SHGDFIL_DESCRIPTIONID,
                                                   &description, sizeof(description))))
      recycleBin = IsEqualCLSID(description.clsid, kRecycleBinClassId);
    folder->Release();
  }
  return recycleBin;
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
    P<IWorkLoopListener> listener =
        P<IWorkLoopListener>::adopt(workLoopListeners.getAt(i).object);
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

uint32_t CSystem::cachedDllVersion(uint32_t& cache, const char* libraryName) {
  // Not guarded: threads that ask at once store the same value.
  if (cache == kVersionNotAsked) {
    const uint32_t version = getDllVersion(String(libraryName));
    cache = version != 0 ? version : kVersion4;
  }
  return cache;
}

bool CSystem::verifyWindowsVersion(uint16_t major, uint16_t minor, uint16_t servicePackMajor) {
  OSVERSIONINFOEXW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  info.dwMajorVersion = major;
  info.dwMinorVersion = minor;
  info.wServicePackMajor = servicePackMajor;
  ULONGLONG conditions = 0;
  conditions = VerSetConditionMask(conditions, VER_MAJORVERSION, VER_EQUAL);
  conditions = VerSetConditionMask(conditions, VER_MINORVERSION, VER_EQUAL);
  conditions = VerSetConditionMask(conditions, VER_SERVICEPACKMAJOR, VER_EQUAL);
  return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR,
                            conditions) != FALSE;
}

P<IURI> CSystem::getFirstFixedDriveURI() {
  const DWORD drives = shellFunctions.getLogicalDrives();
  // A and B are floppy drives, where asking may wake the hardware.
  for (int bit = 2; bit < 32; ++bit) {
    if (!(drives & (1u << bit))) continue;
    const char root[] = {static_cast<char>('A' + bit), ':', '\\', '\0'};
    if (shellFunctions.getDriveType(root) == DRIVE_FIXED)
      return nativePathToURI(String::copyOf(root));
  }
  return P<IURI>();
}

P<IURI> CSystem::getSpecialFolderShellIdURI(int csidl) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || !allocator) return P<IURI>();
  P<IURI> folder;
  LPITEMIDLIST list = nullptr;
  if (SUCCEEDED(shellFunctions.getSpecialFolderLocation(nullptr, csidl, &list)) && list) {
    try {
      folder = itemIDListToURI(CItemIDList(list, true), true);
    } catch (...) {
      allocator->Free(list);
      allocator->Release();
      throw;
    }
    allocator->Free(list);
  }
  allocator->Release();
  return folder;
}

String CSystem::readRegistryString(HKEY root, const String& subKey, const String& valueName,
                                   const String& defaultValue) {
  try {
    P<CRegistryValueStore> store = CRegistryValueStore::create(root, subKey, kValueStoreRead);
    const String value = store->getString(valueName, String(String::Null()), nullptr);
    return value->isNull() ? defaultValue : value;
  } catch (const CException&) {
    // A key or value that cannot be read is one that is not there.
    return defaultValue;
  }
}

bool CSystem::isCharacterAllowed(unsigned int c, const String& set) {
  if (set->isNull() || set->isEmpty()) return true;
  return set->find(c, 0).isEnd();
}

P<IURI> CSystem::createUniqueEntry(const IURI& folder, const String& prefix,
                                   const String& suffix, bool asFolder) {
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
    CStringFormat format{String(asFolder ? "%s%08X%s/" : "%s%08X%s")};
    format.doString(prefix);
    format.doInt(getRandomNumberGenerator()->next(), false);
    format.doString(suffix);
    P<IURI> entry = makeURI(String::Null(), format.getString());
    entry->resolve(folder);
    const std::wstring native = wideOf(uriToNativePath(*entry, false));
    if (asFolder) {
      if (CreateDirectoryW(native.c_str(), nullptr)) return entry;
    } else {
      const CKernelHandle file(CreateFileW(native.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file) return entry;
    }
    error = GetLastError();
  }
  const String text =
      asFolder ? localize(String("ovra.CSystem.CreateUniqueFolderFailed"),
                          String("Error creating unique folder name."))
               : localize(String("ovra.CSystem.CreateUniqueFileFailed"),
                          String("Error creating unique file name."));
  throwError(error, text + " %ERRORDESC%", nullptr);
}

String CSystem::replaceForbidden(const String& text, const String& forbidden,
                                 const String& replacement, int keptColonIndex) {
  std::vector<unsigned int> out;
  const auto append = [&out](const String& piece) {
    IString::Position at;
    while (unsigned int c = piece->nextChar(at)) out.push_back(c);
  };
  IString::Position at;
  for (int index = 0; index < text->length(); ++index) {
    const unsigned int c = text->nextChar(at);
    if (isCharacterAllowed(c, forbidden) || (index == keptColonIndex && c == L':')) {
      out.push_back(c);
    } else if (!replacement->isNull()) {
      append(replacement);
    } else {
      append(CURI::escapeCodePoint(c));
    }
  }
  if (out.empty()) return String();
  return String::copyOf(out.data(), static_cast<int>(out.size()));
}

IFileSystem* CSystem::fileSystemFor(const IURI& uri) {
  if (uri.isScheme(String(L"file"))) return ownFileSystem.get();
  return getFileSystemManager().get();
}

bool CSystem::bothFileURIs(const IURI& source, const IURI& destination) {
  return source.isScheme(String(L"file")) && destination.isScheme(String(L"file"));
}

String CSystem::nativePathOrThrow(const IURI& uri) {
  const String path = uriToNativePath(uri, false);
  if (path->isNull()) {
    throw CInvalidArgError(String(String::Null()), String(String::Null()), nullptr, nullptr);
  }
  return path;
}

void CSystem::throwMoveError(const char* key, const char* defaultText, const IURI& source,
                             const IURI& destination) {
  String sourceText;
  String destinationText;
  throw CFileError(localize(String(key), String(defaultText))
                       .replaceAll(String("%SRC%"), source.toString(sourceText))
                       .replaceAll(String("%DEST%"), destination.toString(destinationText)),
                   nullptr);
}

P<IURI> CSystem::localFileIn(const IURI& folder, const String& name) {
  // The name stays one literal segment: its "%", "#" and "?" are escaped, never read.
  if (name->isEmpty() || name == String(L".") || name == String(L"..")) return P<IURI>();
  P<IURI> file = makeURI(String::Null(), name);
  file->resolve(folder);
  const P<IURI> parent = file->getParent();
  if (!parent || parent->getPath() != folder.getPath() || !file->contains(folder)) {
    return P<IURI>();
  }
  return file;
}


}  // namespace ovra::win32
