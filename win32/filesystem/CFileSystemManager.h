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
  // destination is there; a source that the recycle bin cannot take (a relative or
  // network path) is deleted for good instead, the copy being whole. Throws as
  // copyFile, and CFileError "Error moving file '%SRC%' to '%DEST%'." when both name the
  // same file.
  void moveFile(const IURI& source, const IURI& destination, bool overwrite,
                IProgressListener* listener) override;
  void moveFile(const IURI& source, const IURI& destination, bool overwrite) override;
  // Copies the tree entry by entry, then sends the source tree to the recycle bin (or
  // deletes it for good, as moveFile). The tree is walked as its file system's cursor
  // names the entries: a folder of another scheme than "file" is taken as the last of
  // its ancestors (a shell item's folder as its "file" URI), and every entry is placed
  // under the destination as it lies under the source, before anything is touched.
  // Links to folders inside are not entered and not copied. An existing "file"
  // destination, when overwrite is true, is replaced only once the copy is whole.
  // Throws CInvalidArgError for an empty URI or one that is not a folder URI; CFileError
  // "Error moving folder '%SRC%' to '%DEST%'." with ". The folder already exists." when
  // overwrite is false, with ". Could not create the folder." when the destination
  // cannot be made, alone when a file fails to copy (naming its folder), when an entry
  // does not lie in the folder its cursor walks, or when one folder is or lies inside
  // the other under any spelling; what the file systems throw.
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
  // copyFile; false when the listener stopped the copy.
  bool copyFileCompleted(const IURI& source, const IURI& destination, bool overwrite,
                         IProgressListener* listener);
  // The stream copy of copyFile into `target`; false when cancelled.
  bool copyThroughStreams(const IURI& source, const IURI& target, IProgressListener* listener);
  // One entry of a folder tree to move: its URI, its place below the tree's top (a
  // relative path, escaped as in a URI: "sub/a.txt") and whether it is a folder.
  struct FolderTreeEntry {
    P<IURI> source;
    String place;
    bool folder;
  };
  // The entries of a tree, depth first, each folder before what it holds.
  using FolderTree = std::vector<FolderTreeEntry>;

  // The folder as the cursor of its file system names its entries.
  P<IURI> walkedFormOf(const IURI& folder);
  // Appends every entry below `folder`, which lies at `place` below the top, leaving
  // links to folders out. Throws the "MoveFolderFailed" CFileError, naming the folder and
  // its target below `destination`, for an entry that is not one name in that folder.
  void planFolderTree(const IURI& folder, const String& place, const IURI& destination,
                      FolderTree& tree);
  // Makes `destination` and copies the planned tree of `source` into it; the errors name
  // the targets below `named`, the destination the caller asked for.
  void moveFolderTree(const FolderTree& tree, const IURI& source, const IURI& destination,
                      const IURI& named, bool overwrite);
  // Makes one target folder: an existing one goes first when overwrite is true. Throws
  // the "FolderExists" and "CreateFolder" errors, naming `source` and `named`.
  void makeTargetFolder(const IURI& source, const IURI& target, const IURI& named, bool overwrite);
  // Sends a moved source to the recycle bin, or deletes it for good where the file
  // system will not send it there (CInvalidArgError).
  void removeMovedSource(const IURI& source, bool folder);
  // A free name beside the destination (file or folder URI) for a copy in progress.
  P<IURI> stagingSibling(const IURI& destination);

  P<IMutex> mutex;
  // Each registered file system with a reference, oldest first.
  P<IArray> fileSystems;
  TFrailArray<IFileSystemVolumeListener> volumeListeners;
};

}  // namespace ovra
