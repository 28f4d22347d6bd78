#include "win32/filesystem/CFileSystem.h"

#include <windows.h>
#include <dbt.h>
#include <shlobj.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/collections/IArray.h"
#include "core/collections/IConstArray.h"
#include "core/errors/CInvalidVolumeIDError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/object/Cast.h"
#include "core/registry/Services.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "streams/win32/CPathes.h"
#include "streams/win32/NativePaths.h"
#include "win32/filesystem/cursors/CFileSystemFolderCursor.h"
#include "win32/filesystem/cursors/CShellFolderCursor.h"
#include "win32/filesystem/DefaultIcon.h"
#include "win32/filesystem/files/CFileInformation.h"
#include "win32/filesystem/files/CFileSystemFileObject.h"
#include "win32/filesystem/IFileSystemVolumeListener.h"
#include "win32/filesystem/IIconFactory.h"
#include "win32/filesystem/ItemIDListURIs.h"
#include "win32/filesystem/shell/CDesktopFileObject.h"
#include "win32/filesystem/shell/CShellFileObject.h"
#include "win32/filesystem/shell/CShellFolder.h"
#include "win32/filesystem/shell/ShellIdLists.h"
#include "win32/filesystem/shell/ShellPaths.h"
#include "win32/filesystem/volumes/CFileSystemVolume.h"
#include "win32/filesystem/volumes/IWin32FileSystemVolume.h"
#include "win32/system/ISystem.h"

namespace ovra::win32 {

namespace {

const char kVolumeIdPrefix[] = "osfs:";

// The root of the volume that holds a path, from the path's text alone: the server and
// share of a UNC path, or the drive. Throws CURITypeNotSupportedError for any other
// path.
String rootOfPath(const String& path) {
  String root{String::Null()};
  if (path->startsWith("\\\\")) {
    root = path;
    const int share = path->find("\\", 2).charIndex;
    if (share >= 0) {
      const int end = path->find("\\", share + 1).charIndex;
      if (end >= 0) root = path.substring(0, end);
    }
  } else if (path->charAt(1) == ':') {
    root = path.substring(0, 2);
  } else {
    throw CURITypeNotSupportedError(nullptr);
  }
  if (!root->endsWith("\\") && !root->endsWith("/")) root = root + L"\\";
  return root;
}

// The absolute item ID list of a "file" or "shellid" URI.
P<CItemIDList> absoluteIdList(const IURI& uri) {
  if (uri.isScheme(String("file"))) return pathToIdList(getSystem()->uriToNativePath(uri, false));
  if (uri.isScheme(String("shellid"))) return uriToItemIDList(uri);
  throw CURITypeNotSupportedError(&uri);
}

}  // namespace

P<CFileSystem> CFileSystem::create() {
  return P<CFileSystem>::adopt(new CFileSystem());
}

CFileSystem::CFileSystem() : shellNotification(0), cancelCopies(FALSE) {
  initMutex(mutex);
  pathConverter = CPathes::create();
  fileOperations = P<CFileOperations>::adopt(new CFileOperations(pathConverter, &cancelCopies));
}

CFileSystem::~CFileSystem() {
  cancelCopies = TRUE;
  if (messageWindow) {
    if (shellNotification != 0) SHChangeNotifyDeregister(shellNotification);
    messageWindow->removeMessageListener(this);
  }
  // The members go in the reverse order of their declaration: the path converter, the
  // message window, the listeners, the mutex, the volume manager.
}

bool CFileSystem::canHandleURI(const IURI& uri) {
  return uri.isScheme(String("file")) || uri.isScheme(String("shellid"));
}

bool CFileSystem::ownsVolumeId(const String& volumeId) {
  return volumeId->startsWith("osfs:");
}

P<IFileSystemVolume> CFileSystem::getVolumeOfURI(const IURI& uri) {
  const String path = toWCharString(getSystem()->uriToNativePath(*toFileURI(uri), false));
  String root = volumeManager.getVolumePathName(path);
  // Without the volume functions, or where they fail, the path's text tells the root.
  if (root->isNull() || root->isEmpty()) root = rootOfPath(path);
  return P<IFileSystemVolume>::adopt(new CFileSystemVolume(root));
}

P<IFileSystemVolume> CFileSystem::getVolume(const String& volumeId) {
  if (!ownsVolumeId(volumeId)) throw CInvalidVolumeIDError(volumeId);
  return P<IFileSystemVolume>::adopt(new CFileSystemVolume(volumeId));
}

P<IConstEnum> CFileSystem::getVolumeIds(const String& scheme) {
  P<IConstArray> ids = createEmptyConstArray();
  if (!scheme->isNull() && !scheme->equals("file")) return ids->getConstEnum();
  P<IConstEnum> names;
  if (volumeManager.hasVolumeNameApi()) names = volumeManager.getVolumeNames();
  // Where the volume search is missing, the drive letters stand for the volumes.
  if (!names) names = volumeManager.getDriveLetters();
  while (names->hasMore()) {
    const PC<IBase> name = names->next();
    const String text(const_cast<IString*>(dynamic_cast<const IString*>(name.get())));
    const String id = String(kVolumeIdPrefix) + text;
    ids->add(PC<IBase>(id.get()));
  }
  return ids->getConstEnum();
}

void CFileSystem::addVolumeListener(PFrail<IFileSystemVolumeListener> listener) {
  CMutexLock lock(mutex);
  volumeListeners.addFrail(listener.object);
  watchVolumes();
}

void CFileSystem::addVolumeListener(P<IFileSystemVolumeListener> listener) {
  CMutexLock lock(mutex);
  volumeListeners.add(listener.get());
  watchVolumes();
}

void CFileSystem::removeVolumeListener(IFileSystemVolumeListener* listener) {
  CMutexLock lock(mutex);
  volumeListeners.remove(listener);
}

int64_t CFileSystem::getAvailableSpace(const IURI& uri) {
  const P<IFileSystemVolume> volume = getVolumeOfURI(uri);
  return castChecked<IWin32FileSystemVolume>(volume.get())->getAvailableSpace();
}

P<IConstEnum> CFileSystem::getRootURIs() {
  P<IConstArray> roots = createEmptyConstArray();
  roots->add(PC<IBase>(specialFolderURI(CSIDL_DESKTOP)));
  return roots->getConstEnum();
}

P<IEnum> CFileSystem::getAncestorURIs(const IURI& uri) {
  const P<CItemIDList> list = absoluteIdList(uri);
  P<IArray> ancestors = createArray();
  ancestors->add(P<IBase>(specialFolderURI(CSIDL_DESKTOP)));
  const P<CItemIDList> level = CItemIDList::createEmpty();
  for (const SHITEMID* item = list->getFirstItem(); item; item = CItemIDList::getNextItem(item)) {
    level->appendItem(item);
    P<IURI> levelURI = itemIDListToURI(*level, true);
    try {
      levelURI = toFileURI(*levelURI);
    } catch (const CException&) {
      // This level has no file-system path: it keeps its "shellid" URI.
    }
    ancestors->add(P<IBase>(levelURI));
  }
  return ancestors->getEnum();
}

P<IFileObjectCursor> CFileSystem::getFolderCursor(const IURI& folder, const String& pattern) {
  return P<IFileObjectCursor>::adopt(new CFileSystemFolderCursor(*toFileURI(folder), pattern));
}

P<IFileObjectCursor> CFileSystem::getShellFolderCursor(const IURI& folder) {
  return P<IFileObjectCursor>::adopt(new CShellFolderCursor(folder));
}

bool CFileSystem::isVirtualURI(const IURI& uri) {
  return !uri.isScheme(String("file"));
}

P<IFileObject> CFileSystem::getFileObject(const IURI& uri) {
  if (uri.isScheme(String("file"))) {
    return P<IFileObject>::adopt(new CFileSystemFileObject(uri));
  }
  P<CItemIDList> parent;
  P<CItemIDList> last;
  CItemIDList::split(uriToItemIDList(uri), parent, last);
  if (!parent) return P<IFileObject>::adopt(new CDesktopFileObject());
  P<CShellFolder> folder = P<CShellFolder>::adopt(new CShellFolder(*parent));
  return P<IFileObject>::adopt(new CShellFileObject(folder, *last));
}

P<IURI> CFileSystem::getDefaultIconURI() {
  // The table is red, green, blue, alpha; the icon factory takes blue first.
  std::vector<uint8_t> pixels(defaultIconPixels(), defaultIconPixels() + kDefaultIconBytes);
  for (size_t at = 0; at < pixels.size(); at += 4) std::swap(pixels[at], pixels[at + 2]);
  return getIconFactory()->makeEmbeddedIconURI(pixels.data(), kDefaultIconSize * 4,
                                               kDefaultIconSize);
}

P<IBase> CFileSystem::getExtra(const String& /*key*/) {
  return nullptr;
}

P<IFileInformation> CFileSystem::getFileInformation(const IURI& uri) {
  return P<IFileInformation>::adopt(new CFileInformation(uri));
}

void CFileSystem::copyFile(const IURI& source, const IURI& destination, bool overwrite,
                           IProgressListener* listener) {
  fileOperations->copyFile(source, destination, overwrite, listener);
}

bool CFileSystem::deleteFile(const IURI& uri, bool undoable) {
  return fileOperations->deleteFile(uri, undoable);
}

bool CFileSystem::deleteFolder(const IURI& uri, bool undoable) {
  return fileOperations->deleteFolder(uri, undoable);
}

bool CFileSystem::deleteFolderTree(const IURI& uri, bool undoable) {
  return fileOperations->deleteFolderTree(uri, undoable);
}

bool CFileSystem::createFolder(const IURI& uri, bool failIfExists) {
  return fileOperations->createFolder(uri, failIfExists);
}

void CFileSystem::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_DEVICECHANGE) return;
  if (wParam != DBT_DEVICEARRIVAL && wParam != DBT_DEVICEREMOVECOMPLETE) return;
  {
    CMutexLock lock(mutex);
    if (volumeListeners.size() == 0) return;
  }
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
  if (!header || header->dbch_devicetype != DBT_DEVTYP_VOLUME ||
      header->dbch_size < sizeof(DEV_BROADCAST_VOLUME)) {
    return;
  }
  const DWORD units = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header)->dbcv_unitmask;
  for (int letter = 0; letter < 26; ++letter) {
    if (!(units & (1u << letter))) continue;
    const wchar_t root[] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', L'\0'};
    notifyVolumeListeners(String::copyOf(root), wParam == DBT_DEVICEARRIVAL);
  }
}

bool CFileSystem::notifyVolumeListeners(const String& path, bool added) {
  if (path->isEmpty()) return false;
  const P<IURI> root = nativePathToURI(path);
  if (!root) return false;
  // Listeners are called outside the lock, so that they may come and go meanwhile, from
  // any thread; each is held by a reference during the walk.
  std::vector<P<IFileSystemVolumeListener>> listeners;
  {
    CMutexLock lock(mutex);
    for (int i = volumeListeners.size() - 1; i >= 0; --i) {
      PFrail<IFileSystemVolumeListener> listener = volumeListeners.getAt(i);
      listeners.push_back(P<IFileSystemVolumeListener>(listener.object));
      listener.reset();
    }
  }
  for (const P<IFileSystemVolumeListener>& listener : listeners) {
    if (!listener || !isListed(listener.get())) continue;
    if (added) {
      listener->onVolumeAdded(this, root.get());
    } else {
      listener->onVolumeRemoved(this, root.get());
    }
  }
  return true;
}

void CFileSystem::watchVolumes() {
  if (messageWindow) return;
  messageWindow = createMessageWindow();
  messageWindow->addMessageListener(this);
  // Shell media notifications (SHChangeNotifyRegister) are not registered: the device
  // broadcasts tell of every volume that comes and goes.
}

bool CFileSystem::isListed(IFileSystemVolumeListener* listener) const {
  CMutexLock lock(mutex);
  for (int i = 0; i < volumeListeners.size(); ++i) {
    PFrail<IFileSystemVolumeListener> each = volumeListeners.getAt(i);
    const bool same = each.object == listener;
    each.reset();
    if (same) return true;
  }
  return false;
}

}  // namespace ovra::win32
