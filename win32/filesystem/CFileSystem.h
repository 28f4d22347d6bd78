#pragma once

#include <windows.h>

#include "core/collections/TFrailArray.h"
#include "core/object/CObject.h"
#include "core/object/P.h"
#include "core/sync/IMutex.h"
#include "streams/win32/IPathes.h"
#include "win32/filesystem/CFileOperations.h"
#include "win32/filesystem/CVolumeManager.h"
#include "win32/filesystem/IFileSystem.h"
#include "win32/system/windows/CMessageWindow.h"

namespace ovra::win32 {

// The file system of the local Windows machine and of the shell namespace ("file" and
// "shellid" URIs). The file-system manager's creator registers one; the system object
// keeps another for its own file operations. A new one has no window and has
// registered nothing with Windows; it converts paths with a path converter of its own.
// Operations on URIs of another scheme throw CURITypeNotSupportedError; a malformed
// "shellid" URI raises what uriToItemIDList raises, and a shell item without a path
// where one is needed CError "The ITEMIDLIST does not refer to a path.".
//
//   P<IFileSystem> files = CFileSystem::create();
class CFileSystem : public CObject,
                    public virtual IFileSystem,
                    public CMessageWindow::IMessageListener {
public:
  static P<CFileSystem> create();
  CFileSystem();
  // Cancels the copies it runs before it releases anything.
  ~CFileSystem() override;

  // The schemes "file" and "shellid", in any letter case.
  bool canHandleURI(const IURI& uri) override;
  // Ids that begin with "osfs:" (case-sensitive).
  bool ownsVolumeId(const String& volumeId) override;
  // The volume whose root holds the object. Throws CURITypeNotSupportedError (without a
  // URI) when neither Windows nor the path's text tells a root.
  P<IFileSystemVolume> getVolumeOfURI(const IURI& uri) override;
  // Throws CInvalidVolumeIDError for an id that does not begin with "osfs:".
  P<IFileSystemVolume> getVolume(const String& volumeId) override;
  // "osfs:" and each volume name (or drive root where volumes cannot be listed) for the
  // scheme "file" and for the null string; nothing for any other scheme. Throws CError
  // (the system's text) when Windows refuses the drive letters.
  P<IConstEnum> getVolumeIds(const String& scheme) override;
  // The first listener makes a hidden window on the calling thread, which hears the
  // device broadcasts of Windows while that thread dispatches messages; the window
  // stays until the file system goes. Throws CError when Windows makes no window (the
  // listener stays registered, and the next one tries again).
  void addVolumeListener(PFrail<IFileSystemVolumeListener> listener) override;
  void addVolumeListener(P<IFileSystemVolumeListener> listener) override;
  void removeVolumeListener(IFileSystemVolumeListener* listener) override;
  // Throws as getVolumeOfURI, and CFileNotFoundError or CError (the system's text) when
  // Windows refuses.
  int64_t getAvailableSpace(const IURI& uri) override;
  // The desktop, "shellid:/".
  P<IConstEnum> getRootURIs() override;
  // The desktop, then one URI per level down to the object: the "file" folder URI of a
  // level with a path, else its "shellid" folder URI. Throws CError when the shell
  // cannot parse the object's path.
  P<IEnum> getAncestorURIs(const IURI& uri) override;
  // A cursor over the entries of the folder's path. Throws CInvalidArgError for a
  // pattern that reaches outside the folder.
  P<IFileObjectCursor> getFolderCursor(const IURI& folder, const String& pattern) override;
  // Throws what CShellFolderCursor's constructor throws.
  P<IFileObjectCursor> getShellFolderCursor(const IURI& folder) override;
  // True for every scheme but "file".
  bool isVirtualURI(const IURI& uri) override;
  // A file-system object for a "file" URI; for a "shellid" URI the shell's object of
  // the item, or the desktop for "shellid:/". Throws CFileNotFoundError for a missing
  // file, CURITypeNotSupportedError for another scheme, CURIFormatError or CParseError
  // for a malformed "shellid" URI, CError when the shell cannot describe the item.
  P<IFileObject> getFileObject(const IURI& uri) override;
  // An "embeddedresourceicon" URI of a blank page.
  P<IURI> getDefaultIconURI() override;
  // Null.
  P<IBase> getExtra(const String& key) override;
  // Throws CFileNotFoundError for a missing file.
  P<IFileInformation> getFileInformation(const IURI& uri) override;
  // Copies between two "file" URIs itself; any other pair throws
  // CMethodNotImplementedError ("CFileSystem::copyFile"), and the manager then copies
  // through streams. The changes below throw as CFileOperations's of the same names.
  void copyFile(const IURI& source, const IURI& destination, bool overwrite,
                IProgressListener* listener) override;
  bool deleteFile(const IURI& uri, bool undoable) override;
  bool deleteFolder(const IURI& uri, bool undoable) override;
  bool deleteFolderTree(const IURI& uri, bool undoable) override;
  bool createFolder(const IURI& uri, bool failIfExists) override;

  // A volume's arrival or removal (WM_DEVICECHANGE for a volume) becomes one call of the
  // listeners per drive letter, lowest letter first; other messages are ignored.
  void onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Tells the listeners, newest first and without the lock, that the volume whose root
  // is `path` ("E:\") arrived or went; a listener removed meanwhile is passed over.
  // False, telling no one, for an empty path. A listener's exception ends the walk.
  bool notifyVolumeListeners(const String& path, bool added);

private:
  // Makes the hidden window when there is none yet; the caller holds the mutex.
  void watchVolumes();
  // Whether the listener is still registered.
  bool isListed(IFileSystemVolumeListener* listener) const;

  CVolumeManager volumeManager;
  P<IMutex> mutex;
  TFrailArray<IFileSystemVolumeListener> volumeListeners;
  P<CMessageWindow> messageWindow;
  ULONG shellNotification;
  P<IPathes> pathConverter;
  // The cancel flag of every copy the object runs.
  BOOL cancelCopies;
  P<CFileOperations> fileOperations;
};

}  // namespace ovra::win32
