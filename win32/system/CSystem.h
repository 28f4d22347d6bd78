#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/collections/IArray.h"
#include "core/collections/IPartitionedBucket.h"
#include "core/collections/TFrailArray.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "streams/win32/IPathes.h"
#include "win32/filesystem/IFileSystem.h"
#include "win32/system/CMessageWindow.h"
#include "win32/system/CWindowTimer.h"
#include "win32/system/CWorkerManager.h"
#include "win32/system/IWin32System.h"
#include "win32/system/IWin32SystemMessageHandler.h"
#include "win32/system/IWorkLoopListener.h"

namespace ovra::win32 {

// The system object: one per process, made by the registry on the first getSystem().
// Constructing it stops Windows from showing critical-error and open-file dialogs for
// the process, makes the hidden message window and the worker timer on the calling
// thread, which owns them from then on, seeds the C runtime's random generator and
// notes the application's URI. Once it has made its window, the module that holds this
// code stays loaded until the process ends, so that no timer message can reach a
// window procedure that an unload took away. The worker-manager operations and the
// worker-timer switch take its recursive lock and may be called from any thread; the
// services take no lock.
class CSystem : public CWorkerManager,
                public virtual IWin32System,
                public CWindowTimer::ITimerListener {
public:
  // Both throw CError when Windows makes no hidden window, and what the path converter
  // throws for the application's path.
  static P<CSystem> create();
  CSystem();
  // Removes the workers (each hears onRemovedFromManager) and releases what the system
  // holds; pending actions are released without being run, temporary files stay.
  ~CSystem() override;

  // The work pass: runs the workers newest first, pumps the thread's waiting messages,
  // runs the queued actions oldest first, and when any message or action was handled
  // calls the idle callbacks. Workers, messages and actions run without the lock. A
  // pass started on a thread that is already in one (a worker-timer tick dispatched by
  // its own pump) returns at once. Exceptions of workers, handlers, actions and idle
  // callbacks pass to the caller; the lock is released and an action that threw has
  // left the queue.
  void work() override;
  int64_t getLastWorkTime() override;
  int32_t getInterval() override;
  void onAddedToManager(IWorkerManager* manager) override;
  void onRemovedFromManager(IWorkerManager* manager) override;

  void addWorker(IWorker* worker) override;
  void addWorkerRetained(IWorker* worker) override;
  void removeWorker(IWorker* worker) override;
  void onWorkerIntervalChanged(IWorker* worker) override;
  // Also sets the running worker timer to the new interval.
  void updateInterval() override;

  // Offers the message to the message handlers, newest first, each held by a
  // reference during its call; true when one consumed it. Handlers' exceptions pass.
  virtual bool dispatchToMessageHandlers(MSG* message);
  // The message handlers, which see every message of the system's loop, work pass and
  // processMessages before it is translated and dispatched. They belong to the system's
  // thread and take no lock. A frail handler removes itself before it goes.
  void addMessageHandler(IWin32SystemMessageHandler* handler);
  void addMessageHandlerRetained(IWin32SystemMessageHandler* handler);
  bool removeMessageHandler(IWin32SystemMessageHandler* handler);

  uint32_t getProcessId() override;

  // Neither raises; Windows 8.1 counts as 6.3, although Windows reports 6.2.
  String getOSDescription() override;
  OSVersion getOSVersion() override;

  MemoryStatus getMemoryStatus() override;
  uint32_t getProcessorCount() override;
  // A new win32::CProcessorInformation.
  P<IProcessorInformation> getProcessorInformation() override;

  // Nodes are linked in on the system's thread; the system frees them when it goes.
  IdleCallbackNode** getIdleCallbackList() override;

  void shellOpen(const IURI& uri) override;

  // Sub-systems go by case-sensitive type names; any thread may use them.
  void registerSubSystem(const String& type, IBase* object) override;
  bool unregisterSubSystem(const String& type, IBase* object) override;
  P<IBase> getSubSystem(const String& type) override;
  P<IBase> findSubSystem(const String& type) override;
  P<IEnum> enumSubSystems(const String& type) override;

  P<IURI> getApplicationURI() override;

  P<IURI> getAssociatedExecutable(const IURI& uri) override;

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
  P<IURI> getLocalAppDataFolder() override;
  P<IURI> getDesktopFolder() override;
  P<IURI> getCurrentDirectory() override;

  String getUserName() override;

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
  P<IURI> getSpecialFolder(int32_t kind) override;
  P<IURI> getSpecialFolderIdList(int32_t kind) override;
  P<IURI> getWindowsFolder() override;

  P<IURI> getTempFolder() override;

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
  P<IURI> createTempFile(const String& prefix, const String& suffix) override;
  void deleteTempFiles() override;
  P<IURI> createUniqueFile(const IURI& folder, const String& prefix,
                           const String& suffix) override;
  P<IURI> createTempFolder(const String& prefix, const String& suffix) override;
  P<IURI> createUniqueFolder(const IURI& folder, const String& prefix,
                             const String& suffix) override;

  const String& getLineSeparator() override;

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
  bool exists(const IURI& uri) override;
  bool isFolder(const IURI& uri) override;
  int64_t getFileSize(const IURI& uri) override;
  P<IFileInformation> getFileInformation(const IURI& uri) override;
  void moveFile(const IURI& source, const IURI& destination, bool overwrite,
                IProgressListener* listener) override;
  void moveFile(const IURI& source, const IURI& destination, bool overwrite) override;
  void moveFolder(const IURI& source, const IURI& destination, bool overwrite) override;
  void copyFile(const IURI& source, const IURI& destination, bool overwrite,
                IProgressListener* listener) override;
  void copyFile(const IURI& source, const IURI& destination, bool overwrite) override;
  P<IURI> copyToLocalFile(const IURI& folder, const IURI& uri,
                          IProgressListener* listener) override;
  bool deleteFile(const IURI& uri) override;
  bool deleteFileToRecycleBin(const IURI& uri) override;
  bool deleteFolder(const IURI& uri) override;
  bool deleteFolderTree(const IURI& uri) override;
  bool deleteFolderToRecycleBin(const IURI& uri) override;
  bool createFolder(const IURI& uri, bool failIfExists) override;

  // Returns at once when quit was requested before.
  void runMessageLoop() override;
  // Does not hold the lock while it waits, so other threads may post and request quit.
  void processMessages() override;
  void postAction(IAction* action) override;
  void requestQuit() override;
  bool isQuitRequested() override;
  void setExitCode(int32_t code) override;
  int32_t getExitCode() override;

  String uriToNativePath(const IURI& uri, bool textForOtherSchemes) override;
  P<IURI> nativePathToURI(const String& path) override;

  // False on Windows XP and Server 2003, whatever digitizer they have.
  bool hasTouchInput() override;

  void enableWorkerTimer(bool enable) override;

  // Work-loop listeners belong to the system's thread and take no lock.
  void addWorkLoopListener(IWorkLoopListener* listener) override;
  void addWorkLoopListenerRetained(IWorkLoopListener* listener) override;
  bool removeWorkLoopListener(IWorkLoopListener* listener) override;

  // New win32::CDisplayInformation objects of the devices that are part of the desktop.
  P<IArray> getDisplayInformation() override;
  // New win32::CNetworkAdapterInformation objects of the Ethernet and wireless adapters.
  P<IArray> getNetworkAdapters() override;

  // A new win32::CFileTimes, whatever the URI's scheme.
  P<IFileTimes> getFileTimes(const IURI& uri) override;

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
  String makeValidFileName(const String& name, const String& replacement) override;
  String makeValidPath(const String& path, const String& replacement,
                       bool keepDriveColon) override;

  bool setExecutionState(uint8_t flags) override;

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
  P<IURI> composeURI(const IURI& uri, const IURI& sourceBase,
                     const IURI& targetBase) override;

  // The library versions are asked once and kept; none of these raises.
  uint32_t getDllVersion(const String& libraryName) override;
  uint32_t getShell32Version() override;
  uint32_t getShlwapiVersion() override;
  uint32_t getComctl32Version() override;
  bool isShell32AtLeast(uint32_t major, uint32_t minor) override;
  bool isShlwapiAtLeast(uint32_t major, uint32_t minor) override;
  bool isComctl32AtLeast(uint32_t major, uint32_t minor) override;

  ITEMIDLIST* splitIdList(const ITEMIDLIST* list, ITEMIDLIST** last) override;
  void* getParentFolder(const ITEMIDLIST* list, REFIID id, ITEMIDLIST** last) override;
  void* bindToFolder(const ITEMIDLIST* list, REFIID id) override;
  void* getUIObjectOf(const ITEMIDLIST* list, REFIID id, HWND owner) override;
  ITEMIDLIST* getShortcutTarget(const ITEMIDLIST* list, bool cloneWhenNoTarget) override;
  IShellFolder* getDesktopShellFolder() override;
  String idListToPath(const ITEMIDLIST* list, bool resolveShortcut) override;
  P<IURI> idListToFileURI(const ITEMIDLIST* list, bool resolveShortcut) override;
  ITEMIDLIST* cloneIdList(const ITEMIDLIST* list) override;
  void shellFree(void* memory) override;
  void* shellAlloc(uint32_t byteCount) override;

  // The platform tests; none raises.
  bool isNT() override;
  bool isWin98OrNT5() override;
  bool isWinMeOrNT5() override;
  bool isNT5OrLater() override;
  bool isNT5MinorAtLeast1() override;
  bool isNT51OrLater() override;
  bool isNT6OrLater() override;
  bool isNT61OrLater() override;
  bool isNT62OrLater() override;

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
  P<IURI> getSpecialFolderURI(int csidl) override;

  // Throws what the path converter throws for the URI.
  bool isRecycleBin(const IURI& uri) override;

  // A worker-timer tick: the work pass.
  void onTimer(CWindowTimer* timer) override;

protected:
  // GetUserNameExW of secur32.dll, whose name format (EXTENDED_NAME_FORMAT) is an int.
  using GetUserNameExFunction = BOOLEAN(WINAPI*)(int nameFormat, LPWSTR buffer, PULONG size);

  // getUserName asks `function` in place of the GetUserNameExW that the constructor
  // bound; null makes it ask GetUserNameA, as on systems before Windows 2000.
  void bindGetUserNameEx(GetUserNameExFunction function) { getUserNameEx = function; }

private:
  // A new message window and, owned by it, a started worker timer; throws CError when
  // Windows makes no window.
  void makeWorkerTimer();
  // Stops the worker timer and lets it go; the message window stays.
  void releaseWorkerTimer();
  // The timer interval for a worker interval: 100 ms for none, at least 20 ms.
  static int32_t workerTimerInterval(int32_t workerInterval);
  // Reads the executable's path into the application URI.
  void initApplicationURI();
  // Offers the message to the handlers, then translates and dispatches it when none
  // consumed it; true when one did.
  bool handleThreadMessage(MSG* message);
  // Waits for the thread's next message and handles it; a WM_QUIT that no handler
  // consumed requests quit. A failing wait handles nothing.
  void waitForMessage();
  // Both called with the lock held.
  void callIdleCallbacks();
  void callWorkLoopListeners();
  // The library's version from the cache, asked the first time; 4.0 when it tells none.
  uint32_t cachedDllVersion(uint32_t& cache, const char* libraryName);
  // True only on exactly that version and service pack.
  static bool verifyWindowsVersion(uint16_t major, uint16_t minor, uint16_t servicePackMajor);
  // Raises CMethodNotImplementedError for the operation.
  [[noreturn]] void notBuilt(const char* operation) const;

  P<IPathes> pathConverter;
  P<CWindowTimer> workerTimer;
  TFrailArray<IWin32SystemMessageHandler> messageHandlers;
  TFrailArray<IWorkLoopListener> workLoopListeners;
  P<CMessageWindow> messageWindow;
  GetUserNameExFunction getUserNameEx = nullptr;
  uint32_t shell32Version = 0xFFFFFFFFu;
  uint32_t shlwapiVersion = 0xFFFFFFFFu;
  uint32_t comctl32Version = 0xFFFFFFFFu;
  P<IMutex> lock;
  P<IPartitionedBucket> subSystems;
  bool quitRequested = false;
  int32_t exitCode = 0;
  P<IArray> actionQueue;
  P<IArray> tempFiles;
  P<IURI> applicationURI;
  String lineSeparator;
  IdleCallbackNode* idleCallbacks = nullptr;
  P<IFileSystem> ownFileSystem;
  // The threads that are in a work pass now, guarded by the lock.
  std::vector<DWORD> threadsInWorkPass;
};

}  // namespace ovra::win32
