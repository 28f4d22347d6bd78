#include "win32/filesystem/CFileSystem.h"

#include <windows.h>
#include <shlobj.h>

#include "core/errors/CMethodNotImplementedError.h"
#include "core/sync/Mutex.h"
#include "streams/win32/CPathes.h"
#include "win32/filesystem/ItemIDListURIs.h"
#include "win32/filesystem/files/CFileInformation.h"
#include "win32/filesystem/files/CFileSystemFileObject.h"
#include "win32/filesystem/shell/CDesktopFileObject.h"
#include "win32/filesystem/shell/CShellFileObject.h"
#include "win32/filesystem/shell/CShellFolder.h"

namespace ovra::win32 {

namespace {

[[noreturn]] void notBuilt(const char* operation, const CFileSystem* fileSystem) {
  throw CMethodNotImplementedError(String(operation), fileSystem, nullptr);
}

}  // namespace

P<CFileSystem> CFileSystem::create() {
  return P<CFileSystem>::adopt(new CFileSystem());
}

CFileSystem::CFileSystem() : shellNotification(0), cancelCopies(FALSE) {
  initMutex(mutex);
  pathConverter = CPathes::create();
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

P<IFileSystemVolume> CFileSystem::getVolumeOfURI(const IURI& /*uri*/) {
  notBuilt("getVolumeOfURI", this);
}

P<IFileSystemVolume> CFileSystem::getVolume(const String& /*volumeId*/) {
  notBuilt("getVolume", this);
}

P<IConstEnum> CFileSystem::getVolumeIds(const String& /*scheme*/) {
  notBuilt("getVolumeIds", this);
}

void CFileSystem::addVolumeListener(PFrail<IFileSystemVolumeListener> /*listener*/) {
  notBuilt("addVolumeListener", this);
}

void CFileSystem::addVolumeListener(P<IFileSystemVolumeListener> /*listener*/) {
  notBuilt("addVolumeListener", this);
}

void CFileSystem::removeVolumeListener(IFileSystemVolumeListener* /*listener*/) {
  notBuilt("removeVolumeListener", this);
}

int64_t CFileSystem::getAvailableSpace(const IURI& /*uri*/) {
  notBuilt("getAvailableSpace", this);
}

P<IConstEnum> CFileSystem::getRootURIs() {
  notBuilt("getRootURIs", this);
}

P<IEnum> CFileSystem::getAncestorURIs(const IURI& /*uri*/) {
  notBuilt("getAncestorURIs", this);
}

P<IFileObjectCursor> CFileSystem::getFolderCursor(const IURI& /*folder*/,
                                                  const String& /*pattern*/) {
  notBuilt("getFolderCursor", this);
}

P<IFileObjectCursor> CFileSystem::getShellFolderCursor(const IURI& /*folder*/) {
  notBuilt("getShellFolderCursor", this);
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
  notBuilt("getDefaultIconURI", this);
}

P<IBase> CFileSystem::getExtra(const String& /*key*/) {
  return nullptr;
}

P<IFileInformation> CFileSystem::getFileInformation(const IURI& uri) {
  return P<IFileInformation>::adopt(new CFileInformation(uri));
}

bool CFileSystem::deleteFile(const IURI& /*uri*/, bool /*undoable*/) {
  notBuilt("deleteFile", this);
}

bool CFileSystem::deleteFolder(const IURI& /*uri*/, bool /*undoable*/) {
  notBuilt("deleteFolder", this);
}

bool CFileSystem::deleteFolderTree(const IURI& /*uri*/, bool /*undoable*/) {
  notBuilt("deleteFolderTree", this);
}

bool CFileSystem::createFolder(const IURI& /*uri*/, bool /*failIfExists*/) {
  notBuilt("createFolder", this);
}

void CFileSystem::onMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  notBuilt("onMessage", this);
}

}  // namespace ovra::win32
