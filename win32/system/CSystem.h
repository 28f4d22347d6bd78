#pragma once

#include <windows.h>

#include <cstdint>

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

  // The work pass: stamps its start and runs the workers newest first, without the
  // lock while each one works. Workers' exceptions pass to the caller.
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

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
  virtual bool dispatchToMessageHandlers(MSG* message);

  uint32_t getProcessId() override;

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
  String getOSDescription() override;
  OSVersion getOSVersion() override;

  MemoryStatus getMemoryStatus() override;
  uint32_t getProcessorCount() override;
  // A new win32::CProcessorInformation.
  P<IProcessorInformation> getProcessorInformation() override;

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
  IdleCallbackNode** getIdleCallbackList() override;

  void shellOpen(const IURI& uri) override;

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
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
  void runMessageLoop() override;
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

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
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

  bool isNT() override;

  // Not built yet, up to the next note: each raises CMethodNotImplementedError.
  bool isWin98OrNT5() override;
  bool isWinMeOrNT5() override;
  bool isNT5OrLater() override;
  bool isNT5MinorAtLeast1() override;
  bool isNT51OrLater() override;
  bool isNT6OrLater() override;
  bool isNT61OrLater() override;
  bool isNT62OrLater() override;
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
};

}  // namespace ovra::win32
