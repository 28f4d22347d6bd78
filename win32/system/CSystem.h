#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdint>
#include <vector>

#include "core/collections/IArray.h"
#include "core/collections/IPartitionedBucket.h"
#include "core/collections/TFrailArray.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "streams/win32/IPathes.h"
#include "win32/filesystem/IFileSystem.h"
#include "win32/system/windows/CMessageWindow.h"
#include "win32/system/windows/CWindowTimer.h"
#include "win32/system/workers/CWorkerManager.h"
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
// services take no lock. Its members are defined by topic: CSystem.cpp (construction,
// message loop, workers, sub-systems), CSystemFiles.cpp, CSystemFolders.cpp,
// CSystemShell.cpp, CSystemInformation.cpp and CSystemVersion.cpp.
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

  // The shell's folder, else the user's "Shell Folders" registry value; null when
  // neither knows one (before Windows NT: the first fixed drive).
  P<IURI> getLocalAppDataFolder() override;
  P<IURI> getDesktopFolder() override;
  // Throws the Win32 error (CError, CFileNotFoundError) when Windows names no folder.
  P<IURI> getCurrentDirectory() override;

  String getUserName() override;

  // A special folder of ISystem::SpecialFolder, with the documents folder for an
  // unknown kind or one that the shell does not know; null when none is known.
  P<IURI> getSpecialFolder(int32_t kind) override;
  // The "shellid" URI of a special folder (the public music's "file" URI where it has a
  // path), with the documents folder's for an unknown kind; may be null.
  P<IURI> getSpecialFolderIdList(int32_t kind) override;
  // Throws the Win32 error (CError) when Windows names no folder.
  P<IURI> getWindowsFolder() override;

  P<IURI> getTempFolder() override;

  // A new empty file in the temporary folder, remembered for deleteTempFiles. Throws as
  // createUniqueFile.
  P<IURI> createTempFile(const String& prefix, const String& suffix) override;
  // Deletes the remembered files that still exist and forgets them all; when a delete
  // throws, every file stays remembered.
  void deleteTempFiles() override;
  // A new empty file named prefix, eight upper-case hexadecimal digits and suffix; the
  // folder is created when missing. Throws the Win32 error (CError) of the last of
  // 10,000 attempts, and what the folder test and creation throw.
  P<IURI> createUniqueFile(const IURI& folder, const String& prefix, const String& suffix) override;
  // A new folder in the temporary folder, not remembered. Throws as createUniqueFolder.
  P<IURI> createTempFolder(const String& prefix, const String& suffix) override;
  // A new folder named as createUniqueFile's files; the parent must exist. Throws the
  // Win32 error (CError) of the last of 10,000 attempts.
  P<IURI> createUniqueFolder(const IURI& folder, const String& prefix,
                             const String& suffix) override;

  const String& getLineSeparator() override;

  // The file operations: "file" URIs go to the system's own Windows file system (both
  // URIs of a copy or move must be "file" URIs), all others to the file-system manager,
  // whose errors pass unchanged.
  // A "file" URI exists when its path can be opened; another one when the manager
  // knows it as a file.
  bool exists(const IURI& uri) override;
  // An existing folder, whether or not the URI ends in "/".
  bool isFolder(const IURI& uri) override;
  int64_t getFileSize(const IURI& uri) override;
  P<IFileInformation> getFileInformation(const IURI& uri) override;
  // Renames the file, over an existing one (a read-only one too) when overwrite is
  // true, also to a new letter case of its name. To another volume the file is copied
  // as copyFile copies it, the listener hearing the copy's progress too, and the source
  // is deleted once the copy is whole; a source that cannot be deleted then stays, as
  // Windows leaves it, and the debugger output names it. The listener hears (0, size)
  // before and (size, size) after; a false answer stops the move and leaves the source
  // where it was. Throws CFileNotFoundError for a missing source, CInvalidArgError for
  // a URI without a path, CFileError "Error moving file '%SRC%' to '%DEST%'." when
  // Windows refuses, and what the listener throws.
  void moveFile(const IURI& source, const IURI& destination, bool overwrite,
                IProgressListener* listener) override;
  void moveFile(const IURI& source, const IURI& destination, bool overwrite) override;
  // Renames the folder, also to a new letter case of its name; an existing destination,
  // when overwrite is true, steps aside and is deleted once the source is in its place.
  // What of it cannot be deleted (a file held open) stays under its aside name, which
  // the debugger output names: the move is done all the same. Throws CInvalidArgError
  // for a URI without a path, CFileError "Error moving folder '%SRC%' to '%DEST%'."
  // when Windows refuses, and for a destination inside the source or around it.
  void moveFolder(const IURI& source, const IURI& destination, bool overwrite) override;
  void copyFile(const IURI& source, const IURI& destination, bool overwrite,
                IProgressListener* listener) override;
  void copyFile(const IURI& source, const IURI& destination, bool overwrite) override;
  // A "file" URI itself; else a copy of the object in the folder (made when missing;
  // a folder URI without its final "/" names it all the same), named as the object
  // with "_" for what Windows refuses and "-" and a number when the name is taken. The
  // listener hears (name, done, total) per block; false stops the copy and gives null,
  // the partial file staying. Null when the manager has no object. Throws
  // CInvalidArgError for a name that is empty, "." or "..", CError when a stream cannot
  // be opened or no numbered name is free, and what the streams and the manager throw.
  P<IURI> copyToLocalFile(const IURI& folder, const IURI& uri,
                          IProgressListener* listener) override;
  // The deletions answer false for an empty URI without asking a file system.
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

  // Each character that Windows refuses in a file name (<>:"/\|?* tab, line feed,
  // carriage return) becomes the replacement, or its UTF-8 bytes in "%" escapes when
  // the replacement is the null string.
  String makeValidFileName(const String& name, const String& replacement) override;
  // As makeValidFileName, keeping "/"; with keepDriveColon also the colon of a drive at
  // index 1, or 2 after a leading "/".
  String makeValidPath(const String& path, const String& replacement, bool keepDriveColon) override;

  bool setExecutionState(uint8_t flags) override;

  // The uri re-based from under sourceBase to under targetBase; null when the bases are
  // not absolute folder URIs, or the uri lies outside sourceBase or would land outside
  // targetBase. Into a "file" folder from another scheme, characters that Windows
  // refuses arrive as "_" and their hexadecimal UTF-8 bytes ("a:b" as "a_3Ab").
  P<IURI> composeURI(const IURI& uri, const IURI& sourceBase, const IURI& targetBase) override;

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

  // The shell's folder of a CSIDL as a folder URI, its "shellid" URI when it has no
  // file-system path; null when the shell does not know it.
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

  // The Windows functions that the shell, folder and drive services call, the system's
  // own unless a test binds stand-ins (none may be null).
  struct ShellFunctions {
    decltype(&ShellExecuteW) shellExecute = &ShellExecuteW;
    decltype(&AssocQueryStringW) assocQueryString = &AssocQueryStringW;
    decltype(&GetSystemMetrics) getSystemMetrics = &GetSystemMetrics;
    decltype(&SHGetDataFromIDListW) getDataFromIDList = &SHGetDataFromIDListW;
    decltype(&SHGetSpecialFolderLocation) getSpecialFolderLocation = &SHGetSpecialFolderLocation;
    decltype(&GetLogicalDrives) getLogicalDrives = &GetLogicalDrives;
    decltype(&GetDriveTypeA) getDriveType = &GetDriveTypeA;
  };
  void bindShellFunctions(const ShellFunctions& functions) { shellFunctions = functions; }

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
  // The root of the first fixed drive from C: on; null when there is none.
  P<IURI> getFirstFixedDriveURI();
  // The "shellid" URI of a CSIDL folder; null when the shell does not know it.
  P<IURI> getSpecialFolderShellIdURI(int csidl);
  // The string value, or the default when the key or value is missing or unreadable.
  String readRegistryString(HKEY root, const String& subKey, const String& valueName,
                            const String& defaultValue);
  // True when `set` is null or empty or does not hold `c`.
  static bool isCharacterAllowed(unsigned int c, const String& set);
  // The unique file or folder of createUniqueFile and createUniqueFolder.
  P<IURI> createUniqueEntry(const IURI& folder, const String& prefix, const String& suffix,
                            bool asFolder);
  // The text with each character of `forbidden` replaced as makeValidFileName says,
  // except a colon at keptColonIndex (-1: none).
  static String replaceForbidden(const String& text, const String& forbidden,
                                 const String& replacement, int keptColonIndex);
  // The system's own file system for a "file" URI, the file-system manager for others.
  IFileSystem* fileSystemFor(const IURI& uri);
  static bool bothFileURIs(const IURI& source, const IURI& destination);
  // The native path; throws CInvalidArgError when the URI gives none.
  String nativePathOrThrow(const IURI& uri);
  // The file `name` in the folder, the name one literal segment; null for a name that
  // is empty, "." or "..", or would land elsewhere.
  static P<IURI> localFileIn(const IURI& folder, const String& name);

  P<IPathes> pathConverter;
  P<CWindowTimer> workerTimer;
  TFrailArray<IWin32SystemMessageHandler> messageHandlers;
  TFrailArray<IWorkLoopListener> workLoopListeners;
  P<CMessageWindow> messageWindow;
  GetUserNameExFunction getUserNameEx = nullptr;
  ShellFunctions shellFunctions;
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
