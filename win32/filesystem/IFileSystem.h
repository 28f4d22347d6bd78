#pragma once

#include <cstdint>

#include "core/collections/IConstEnum.h"
#include "core/collections/IEnum.h"
#include "core/object/IBase.h"
#include "core/object/P.h"
#include "core/object/PFrail.h"
#include "streams/IURI.h"
#include "text/String.h"
#include "win32/filesystem/IFileInformation.h"
#include "win32/filesystem/IFileObject.h"
#include "win32/filesystem/IFileObjectCursor.h"
#include "win32/filesystem/IFileSystemVolume.h"
#include "win32/filesystem/IFileSystemVolumeListener.h"
#include "win32/filesystem/IProgressListener.h"

namespace ovra {

// A file system: serves the files, folders and volumes of the URI schemes it accepts.
// The file-system manager (getFileSystemManager) forwards to the registered ones.
//
//   if (files->canHandleURI(uri)) item = files->getFileObject(uri);
class IFileSystem : public virtual IBase {
public:
  virtual bool canHandleURI(const IURI& uri) = 0;
  virtual bool ownsVolumeId(const String& volumeId) = 0;
  virtual P<IFileSystemVolume> getVolumeOfURI(const IURI& uri) = 0;
  virtual P<IFileSystemVolume> getVolume(const String& volumeId) = 0;
  // The ids (strings) of the mounted volumes that serve the scheme.
  virtual P<IConstEnum> getVolumeIds(const String& scheme) = 0;
  // Registers a listener that the file system does not keep alive: it must remove
  // itself before it goes.
  virtual void addVolumeListener(PFrail<IFileSystemVolumeListener> listener) = 0;
  // Registers a listener and keeps a reference to it.
  virtual void addVolumeListener(P<IFileSystemVolumeListener> listener) = 0;
  // Unregisters the first registration of that listener.
  virtual void removeVolumeListener(IFileSystemVolumeListener* listener) = 0;
  // Bytes free for the caller on the object's volume.
  virtual int64_t getAvailableSpace(const IURI& uri) = 0;
  // The roots of the namespace (URIs).
  virtual P<IConstEnum> getRootURIs() = 0;
  // The URIs from the root of the namespace down to the object.
  virtual P<IEnum> getAncestorURIs(const IURI& uri) = 0;
  // A cursor over the folder's entries whose names match the pattern; a null or empty
  // pattern means every entry.
  virtual P<IFileObjectCursor> getFolderCursor(const IURI& folder, const String& pattern) = 0;
  // A cursor over the items of a folder of the shell namespace.
  virtual P<IFileObjectCursor> getShellFolderCursor(const IURI& folder) = 0;
  // The object has no file-system path.
  virtual bool isVirtualURI(const IURI& uri) = 0;
  virtual P<IFileObject> getFileObject(const IURI& uri) = 0;
  // The icon of objects without one of their own; null when there is none.
  virtual P<IURI> getDefaultIconURI() = 0;
  // Kept for callers to come; every file system answers null.
  virtual P<IBase> getExtra(const String& key) = 0;
  virtual P<IFileInformation> getFileInformation(const IURI& uri) = 0;
  // Copies one file; the listener may be null. This body throws
  // CMethodNotImplementedError ("IFileSystem::copyFile"): a file system that cannot copy
  // natively keeps it, and the manager then copies through streams.
  virtual void copyFile(const IURI& source, const IURI& destination, bool overwrite,
                        IProgressListener* listener);
  // Deletes a file; `undoable` sends it to the recycle bin. False when nothing was
  // deleted.
  virtual bool deleteFile(const IURI& uri, bool undoable) = 0;
  // Deletes an empty folder.
  virtual bool deleteFolder(const IURI& uri, bool undoable) = 0;
  // Deletes a folder with everything in it.
  virtual bool deleteFolderTree(const IURI& uri, bool undoable) = 0;
  // Creates a folder; with failIfExists false an existing folder is no failure.
  virtual bool createFolder(const IURI& uri, bool failIfExists) = 0;
};

}  // namespace ovra
