#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "streams/IURI.h"
#include "text/String.h"
#include "win32/system/Callback.h"
#include "win32/system/workers/IWorkerManager.h"

namespace ovra {

class IAction;
class IArray;
class IEnum;
class IFileInformation;
class IFileTimes;
class IProcessorInformation;
class IProgressListener;
class IWorkLoopListener;

// The system object's services; the one object is getSystem(). Its Windows form,
// win32::IWin32System, is reached with a checked cast. It is the worker manager of the
// thread that made it: its worker timer runs the workers there while that thread
// dispatches messages, at the greatest common divisor of their intervals, every
// 100 ms when none asks for one, never more often than every 20 ms. The worker-manager
// operations, the sub-systems, actions, quit and the exit code may be used from any
// thread; the services (folders, files, versions, shell) run on the caller's thread.
//
//   bool nt = castChecked<win32::IWin32System>(getSystem().get())->isNT();
//   getSystem()->addWorker(this);  // frail: removeWorker(this) before this goes
//   P<IURI> temp = getSystem()->getTempFolder();  // "file:///C:/users/me/Temp/"
class ISystem : public virtual IWorkerManager {
public:
  // The running Windows's version numbers.
  struct OSVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t platformId = 0;
    uint32_t servicePackMajor = 0;
    uint32_t servicePackMinor = 0;
    bool isNT = false;
    String description;
  };

  // Byte counts of the machine's memory.
  struct MemoryStatus {
    uint64_t totalVirtual = 0;
    uint64_t availableVirtual = 0;
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
  };

  // A node of the idle-callback list, allocated by whoever links it in with operator
  // new; from then on the system owns it and frees it when the system goes.
  struct IdleCallbackNode {
    Callback callback;
    IdleCallbackNode* next = nullptr;
  };

  // The kinds of getSpecialFolder and getSpecialFolderIdList; the documents folder
  // has two.
  enum SpecialFolder : int32_t {
    kDocumentsFolder = 0,
    kMusicFolder = 1,
    kVideosFolder = 2,
    kPicturesFolder = 3,
    kPersonalFolder = 4,
    kStartupFolder = 5,
    kPublicPicturesFolder = 6,
    kPublicVideosFolder = 7,
    kPublicMusicFolder = 8,
    kProfileFolder = 9,
    kNetworkFolder = 10,
    kComputerFolder = 11,
  };

  // The current process's id.
  virtual uint32_t getProcessId() = 0;
  // "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 32-bit"; a text
  // saying so for a Windows it cannot describe. Raises nothing.
  virtual String getOSDescription() = 0;
  // Raises nothing.
  virtual OSVersion getOSVersion() = 0;
  // All zero when Windows does not answer.
  virtual MemoryStatus getMemoryStatus() = 0;
  // The processors that Windows counts.
  virtual uint32_t getProcessorCount() = 0;
  virtual P<IProcessorInformation> getProcessorInformation() = 0;
  // The address of the list's head, through which the system's thread links nodes in.
  virtual IdleCallbackNode** getIdleCallbackList() = 0;
  // Opens the document with the application associated with it; a document that cannot
  // be opened is ignored. A "file" URI, local or on a share, goes to the shell as its
  // Windows path; a URI of another scheme (an http or mailto link) as its text, which
  // Windows hands to the program of that scheme. Throws CURIFormatError for a "file" URI
  // or a URI without a scheme whose path is not rooted (which the shell would look for
  // in the current folder and along the search path), and what the path converter
  // throws.
  virtual void shellOpen(const IURI& uri) = 0;
  // Sub-systems: objects registered under a type name (compared with case) for anyone
  // in the process to find; an object may be registered several times. Where a type is
  // read, the null string stands for every type.
  //
  // Keeps a reference; throws CInvalidArgError for the null type.
  virtual void registerSubSystem(const String& type, IBase* object) = 0;
  // Removes the object's oldest registration under the type, or under each type for
  // the null one; false when there was none.
  virtual bool unregisterSubSystem(const String& type, IBase* object) = 0;
  // The oldest registration; throws CNoSuchObjectError when no object is registered
  // under the type.
  virtual P<IBase> getSubSystem(const String& type) = 0;
  // Null when no object is registered under the type.
  virtual P<IBase> findSubSystem(const String& type) = 0;
  // The registrations in their order, as they are now: later changes do not show.
  virtual P<IEnum> enumSubSystems(const String& type) = 0;
  // The "file" URI of the host process's executable.
  virtual P<IURI> getApplicationURI() = 0;
  // The "file" URI of the program that opens the document; null when the shell knows
  // none. Throws CURITypeNotSupportedError for a scheme other than "file", and as
  // shellOpen for a path that is not rooted.
  virtual P<IURI> getAssociatedExecutable(const IURI& uri) = 0;
  virtual P<IURI> getLocalAppDataFolder() = 0;
  virtual P<IURI> getDesktopFolder() = 0;
  virtual P<IURI> getCurrentDirectory() = 0;
  // The user's name as domain\user (the user alone on systems before Windows 2000).
  // Throws CError with the system's text when Windows does not tell it.
  virtual String getUserName() = 0;
  virtual P<IURI> getSpecialFolder(int32_t kind) = 0;
  virtual P<IURI> getSpecialFolderIdList(int32_t kind) = 0;
  virtual P<IURI> getWindowsFolder() = 0;
  // The Windows temporary folder as a folder URI (ending in "/"); raises nothing of its
  // own: when Windows names no folder, the URI of the empty path.
  virtual P<IURI> getTempFolder() = 0;
  virtual P<IURI> createTempFile(const String& prefix, const String& suffix) = 0;
  virtual void deleteTempFiles() = 0;
  virtual P<IURI> createUniqueFile(const IURI& folder, const String& prefix,
                                   const String& suffix) = 0;
  virtual P<IURI> createTempFolder(const String& prefix, const String& suffix) = 0;
  virtual P<IURI> createUniqueFolder(const IURI& folder, const String& prefix,
                                     const String& suffix) = 0;
  // "\r\n".
  virtual const String& getLineSeparator() = 0;
  virtual bool exists(const IURI& uri) = 0;
  virtual bool isFolder(const IURI& uri) = 0;
  // The size of a file in bytes from its directory entry; other schemes than "file" ask
  // the file-system manager. Throws CFileNotFoundError for a missing file (a wildcard
  // names none), CURITypeNotSupportedError for a scheme that no file system serves.
  virtual int64_t getFileSize(const IURI& uri) = 0;
  // The version strings, file version, size and times of a file, read now. Throws
  // CFileNotFoundError for a missing file, CURITypeNotSupportedError for a scheme that no
  // file system serves.
  virtual P<IFileInformation> getFileInformation(const IURI& uri) = 0;
  virtual void moveFile(const IURI& source, const IURI& destination, bool overwrite,
                        IProgressListener* listener) = 0;
  virtual void moveFile(const IURI& source, const IURI& destination, bool overwrite) = 0;
  virtual void moveFolder(const IURI& source, const IURI& destination, bool overwrite) = 0;
  virtual void copyFile(const IURI& source, const IURI& destination, bool overwrite,
                        IProgressListener* listener) = 0;
  virtual void copyFile(const IURI& source, const IURI& destination, bool overwrite) = 0;
  virtual P<IURI> copyToLocalFile(const IURI& folder, const IURI& uri,
                                  IProgressListener* listener) = 0;
  virtual bool deleteFile(const IURI& uri) = 0;
  virtual bool deleteFileToRecycleBin(const IURI& uri) = 0;
  virtual bool deleteFolder(const IURI& uri) = 0;
  virtual bool deleteFolderTree(const IURI& uri) = 0;
  virtual bool deleteFolderToRecycleBin(const IURI& uri) = 0;
  virtual bool createFolder(const IURI& uri, bool failIfExists) = 0;
  // Handles the thread's messages, and calls the idle callbacks and work-loop listeners
  // each time the queue runs empty, until quit is requested. What a handler, an idle
  // callback or a listener throws ends the loop and passes to the caller.
  virtual void runMessageLoop() = 0;
  // Waits for the thread's next message and handles it; a WM_QUIT requests quit.
  virtual void processMessages() = 0;
  // Queues the action, with a reference, for a later work pass on the system's thread;
  // a null action is ignored. Nothing wakes that thread early.
  virtual void postAction(IAction* action) = 0;
  // Sets the quit flag for good and wakes the system's thread.
  virtual void requestQuit() = 0;
  virtual bool isQuitRequested() = 0;
  // Kept for the application, 0 until set; the system does nothing else with it.
  virtual void setExitCode(int32_t code) = 0;
  virtual int32_t getExitCode() = 0;
  // The path converter's answer (IPathes::uriToNativePath): the Windows path of a "file"
  // URI; for other schemes the URI's text when textForOtherSchemes is true, else the
  // empty string. Throws what the path converter throws.
  virtual String uriToNativePath(const IURI& uri, bool textForOtherSchemes) = 0;
  // The path converter's "file" URI of a Windows path, a folder URI when the path ends
  // in a separator. Throws what the path converter throws.
  virtual P<IURI> nativePathToURI(const String& path) = 0;
  // A ready digitizer with integrated touch or several inputs.
  virtual bool hasTouchInput() = 0;
  // Off: the worker timer and the system's message window go. On: both are made anew
  // on the calling thread and the timer starts at the current interval. Throws CError
  // when Windows makes no window.
  virtual void enableWorkerTimer(bool enable) = 0;
  // Listeners that the message loop calls, oldest first, each time the queue has run
  // empty; the frail form keeps no reference, so its listener removes itself first.
  virtual void addWorkLoopListener(IWorkLoopListener* listener) = 0;
  virtual void addWorkLoopListenerRetained(IWorkLoopListener* listener) = 0;
  // False when the listener was not added.
  virtual bool removeWorkLoopListener(IWorkLoopListener* listener) = 0;
  // IDisplayInformation objects of the displays that are part of the desktop, in the
  // system's order.
  virtual P<IArray> getDisplayInformation() = 0;
  // INetworkAdapterInformation objects of the Ethernet and wireless adapters, in the
  // system's order; empty when Windows does not list them. Throws COutOfmemoryException
  // when the list's buffer cannot be had, and CParseError when a driver's "BusType" in
  // the registry is not a whole decimal number.
  virtual P<IArray> getNetworkAdapters() = 0;
  // The times of the file that a "file" URI names; all three 0 when the file cannot be
  // opened for reading. Raises nothing of its own; the path converter's errors pass.
  virtual P<IFileTimes> getFileTimes(const IURI& uri) = 0;
  virtual String makeValidFileName(const String& name, const String& replacement) = 0;
  virtual String makeValidPath(const String& path, const String& replacement,
                               bool keepDriveColon) = 0;
  // Flags 8 keep the system awake, 4 the display on, 2 make that last until the next
  // call; true when Windows took the state.
  virtual bool setExecutionState(uint8_t flags) = 0;
  virtual P<IURI> composeURI(const IURI& uri, const IURI& sourceBase, const IURI& targetBase) = 0;
};

}  // namespace ovra
