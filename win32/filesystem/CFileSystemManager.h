#pragma once

#include <cstdint>
#include <vector>

#include "core/collections/IArray.h"
#include "core/collections/TFrailArray.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "win32/filesystem/IFileSystemManager.h"
#include "win32/filesystem/IFileSystemVolumeListener.h"

namespace ovra {

// The file-system manager, a registry singleton (getFileSystemManager), whose creator
// registers the Windows file system with it. Each call goes to the first file system
// that accepts the URI, newest first for lookups (file objects, cursors, volumes) and
// oldest first for changes (create, delete) and file information.
//
// Any thread may call it. Calls into the file systems run on a copy of the list that
// holds a reference to each, outside the lock, so a file system may be added or removed
// (even by itself) while another call runs. Registrations and the relay of volume
// events hold the recursive lock, so that a listener that has removed itself is never
// called again. The manager is a frail listener of its file systems: registered while
// it has listeners of its own, and unregistered again when it goes.
//
//   P<IFileObject> item = getFileSystemManager()->getFileObject(uri);
class CFileSystemManager : public CObject,
                           public virtual IFileSystemManager,
                           public virtual IFileSystemVolumeListener {
public:
  static P<CFileSystemManager> create();

  CFileSystemManager();
  ~CFileSystemManager() override;

  // IFileSystem. The forwarding operations throw CURITypeNotSupportedError when no file
  // system accepts the URI, except the deletes, which return false; getVolume throws
  // CInvalidVolumeIDError when no file system owns the id. Every error of a file system
  // passes to the caller.
  bool canHandleURI(const IURI& uri) override;
  bool ownsVolumeId(const String& volumeId) override;
  P<IFileSystemVolume> getVolumeOfURI(const IURI& uri) override;
  P<IFileSystemVolume> getVolume(const String& volumeId) override;
  // Every file system's ids, oldest file system first.
  P<IConstEnum> getVolumeIds(const String& scheme) override;
  void addVolumeListener(PFrail<IFileSystemVolumeListener> listener) override;
  void addVolumeListener(P<IFileSystemVolumeListener> listener) override;
  void removeVolumeListener(IFileSystemVolumeListener* listener) override;
  int64_t getAvailableSpace(const IURI& uri) override;
  // Every file system's roots, oldest file system first.
  P<IConstEnum> getRootURIs() override;
  P<IEnum> getAncestorURIs(const IURI& uri) override;
  P<IFileObjectCursor> getFolderCursor(const IURI& folder, const String& pattern) override;
  P<IFileObjectCursor> getShellFolderCursor(const IURI& folder) override;
  bool isVirtualURI(const IURI& uri) override;
  P<IFileObject> getFileObject(const IURI& uri) override;
  // Null: the manager has no icon of its own.
  P<IURI> getDefaultIconURI() override;
  P<IBase> getExtra(const String& key) override;
  P<IFileInformation> getFileInformation(const IURI& uri) override;
  // Offers the copy to the newest file system that accepts the destination; when that
  // one cannot copy the pair (CMethodNotImplementedError), or none accepts it, copies
  // through the stream manager. A stream copy opens the source first and writes a
  // temporary file beside a "file" destination, which replaces the destination only
  // once it is whole: a missing source, a failed or cancelled copy and a source that is
  // the destination itself leave the destination as it was. The listener hears (done,
  // total) per block; false cancels. Throws CInvalidArgError for an empty or folder
  // URI, CFileError "Error copying file '%SRC%' to '%DEST%'. The file already exists."
  // when overwrite is false, and what the file systems and the streams throw.
  void copyFile(const IURI& source, const IURI& destination, bool overwrite,
                IProgressListener* listener) override;
  bool deleteFile(const IURI& uri, bool undoable) override;
  bool deleteFolder(const IURI& uri, bool undoable) override;
  bool deleteFolderTree(const IURI& uri, bool undoable) override;
  bool createFolder(const IURI& uri, bool failIfExists) override;

  // IFileSystemManager
  void addFileSystem(IFileSystem* fileSystem) override;
  void removeFileSystem(IFileSystem* fileSystem) override;
  int64_t getFileSize(const IURI& uri) override;
  P<IFileTimes> getFileTimes(const IURI& uri) override;
  bool isFile(const IURI& uri) override;
  bool isFolder(const IURI& uri) override;
  // Copies, then sends the source to the recycle bin when the copy completed and the
  // destination is there. Throws as copyFile.
  void moveFile(const IURI& source, const IURI& destination, bool overwrite,
                IProgressListener* listener) override;
  void moveFile(const IURI& source, const IURI& destination, bool overwrite) override;
  // Copies the tree entry by entry, then sends the source tree to the recycle bin. An
  // existing "file" destination, when overwrite is true, is replaced only once the
  // copy is whole. Throws CInvalidArgError for an empty URI or one that is not a folder
  // URI; CFileError "Error moving folder '%SRC%' to '%DEST%'." with ". The folder
  // already exists." when overwrite is false, with ". Could not create the folder."
  // when the destination cannot be made, alone when a file fails to copy (naming its
  // folder) or one folder lies inside the other; what the file systems throw.
  void moveFolder(const IURI& source, const IURI& destination, bool overwrite) override;

  // IFileSystemVolumeListener: relays the event to every listener, newest first, naming
  // the manager as the file system.
  void onVolumeAdded(IFileSystem* fileSystem, const IURI* root) override;
  void onVolumeRemoved(IFileSystem* fileSystem, const IURI* root) override;

  // The registered file systems, oldest first, for diagnostics and tests: how many, and
  // the one at `index` with a new reference (null outside 0 to count - 1).
  int getFileSystemCount() const;
  P<IFileSystem> getFileSystemAt(int index) const;

private:
  using FileSystems = std::vector<P<IFileSystem>>;

  // The registered file systems, oldest first, each with a reference of its own.
  FileSystems snapshot() const;
  // The newest / oldest registered file system that accepts the URI; null when none.
  P<IFileSystem> newestFor(const IURI& uri) const;
  P<IFileSystem> oldestFor(const IURI& uri) const;
  // The same, throwing CURITypeNotSupportedError with the URI when none accepts it.
  P<IFileSystem> newestForChecked(const IURI& uri) const;
  P<IFileSystem> oldestForChecked(const IURI& uri) const;
  // The manager's file object for a file or folder URI; null for an empty URI and when
  // the object does not exist. Throws what getFileObject throws, except
  // CFileNotFoundError.
  P<IFileObject> findFileObject(const IURI& uri);
  // Registers or unregisters the manager with every file system, newest first; the
  // caller holds the lock.
  void registerWithFileSystems();
  void unregisterFromFileSystems();
  // Calls `relay` on every listener, newest first, under the lock.
  template <class Relay>
  void relayToListeners(Relay relay);
  // The listener is registered; the caller holds the lock.
  bool isListed(IFileSystemVolumeListener* listener) const;
  // copyFile; false when a stream copy was cancelled.
  bool copyFileCompleted(const IURI& source, const IURI& destination, bool overwrite,
                         IProgressListener* listener);
  // The stream copy of copyFile into `target`; false when cancelled.
  bool copyThroughStreams(const IURI& source, const IURI& target, IProgressListener* listener);
  // Copies the tree below source into destination, folder by folder; false is never
  // returned to the caller of the outermost call, which throws instead.
  bool moveFolderTree(const IURI& source, const IURI& destination, bool overwrite);
  // A free name beside the destination (file or folder URI) for a copy in progress.
  P<IURI> stagingSibling(const IURI& destination);

  P<IMutex> mutex;
  // Each registered file system with a reference, oldest first.
  P<IArray> fileSystems;
  TFrailArray<IFileSystemVolumeListener> volumeListeners;
};

}  // namespace ovra
