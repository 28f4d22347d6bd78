#include "win32/filesystem/CFileSystemManager.h"

#include "core/collections/CConstArray.h"
#include "core/errors/CError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CInvalidVolumeIDError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/numbers/CMersenneTwisterRandomNumberGenerator.h"
#include "core/registry/Services.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "streams/manager/OpenStream.h"
#include "streams/uri/CURI.h"
#include "text/CStringFormat.h"
#include "win32/filesystem/CFileTimes.h"
#include "win32/filesystem/CopyErrors.h"
#include "win32/filesystem/CStopRecorder.h"
#include "win32/filesystem/copyStream.h"
#include "win32/filesystem/FolderNames.h"
#include "win32/filesystem/IFileObjectCursor.h"
#include "win32/filesystem/NestedPaths.h"
#include "win32/system/ISystem.h"

namespace ovra {

namespace {

// Appends every element of the enumeration (null: none) to the array.
void appendAll(CConstArray& array, const P<IConstEnum>& elements) {
  if (!elements) return;
  while (elements->hasMore()) array.add(elements->next());
}

constexpr int32_t kShareNothing = 0;
constexpr int32_t kShareRead = 1;
constexpr int32_t kCreateOrReplace = 2;
constexpr int32_t kCopyBufferSize = 65536;
constexpr int kStagingNameAttempts = 100;

void checkFileURIs(const IURI& source, const IURI& destination) {
  if (source.isEmpty() || source.isFolder() || destination.isEmpty() || destination.isFolder()) {
    throw CInvalidArgError(String(String::Null()), String(String::Null()), nullptr, nullptr);
  }
}

void checkFolderURIs(const IURI& source, const IURI& destination) {
  if (source.isEmpty() || !source.isFolder() || destination.isEmpty() || !destination.isFolder()) {
    throw CInvalidArgError(String(String::Null()), String(String::Null()), nullptr, nullptr);
  }
}

// Whether a cursor entry's URI, made relative to the folder it was found in, is the
// entry's own name there: one segment, ending in "/" exactly for a folder. Anything else
// (another scheme, another folder, a name that climbs) has no place in the copy.
bool isNameInFolder(const IURI& relative, bool folder) {
  if (!relative.isRelative() || relative.hasAuthority() || relative.hasQuery() ||
      relative.hasFragment()) {
    return false;
  }
  String name = relative.getPath();
  if (name->isNull() || folder != name->endsWith("/")) return false;
  if (folder) name = name.substring(0, name->length() - 1);
  return !name->isEmpty() && name->find("/", 0).isEnd() && name->find("\\", 0).isEnd() &&
         name != String(".") && name != String("..");
}

// The URI at `place` (a relative path, escaped as in a URI) below the folder.
P<IURI> placeUnder(const IURI& folder, const String& place) {
  // "./" keeps a first segment with a ":" from reading as a scheme.
  P<IURI> target = P<IURI>::adopt(new CURI(String("./") + place));
  target->resolve(folder);
  return target;
}

// Milliseconds from the file objects' microseconds, truncating toward zero.
int64_t toMilliseconds(int64_t microseconds) {
  return microseconds / 1000;
}

}  // namespace

P<CFileSystemManager> CFileSystemManager::create() {
  return P<CFileSystemManager>::adopt(new CFileSystemManager());
}

CFileSystemManager::CFileSystemManager() : fileSystems(createArray()) {
  initMutex(mutex);
}

CFileSystemManager::~CFileSystemManager() {
  // A file system that outlives the manager must not report to it any more.
  CMutexLock lock(mutex);
  if (volumeListeners.size() == 0) return;
  volumeListeners.clear();
  try {
    unregisterFromFileSystems();
  } catch (...) {
    // A file system that refuses to let go of a listener cannot be helped here.
  }
}

bool CFileSystemManager::canHandleURI(const IURI& uri) {
  return newestFor(uri) != nullptr;
}

bool CFileSystemManager::ownsVolumeId(const String& volumeId) {
  const FileSystems list = snapshot();
  for (auto fs = list.rbegin(); fs != list.rend(); ++fs) {
    if ((*fs)->ownsVolumeId(volumeId)) return true;
  }
  return false;
}

P<IFileSystemVolume> CFileSystemManager::getVolumeOfURI(const IURI& uri) {
  return newestForChecked(uri)->getVolumeOfURI(uri);
}

P<IFileSystemVolume> CFileSystemManager::getVolume(const String& volumeId) {
  const FileSystems list = snapshot();
  for (auto fs = list.rbegin(); fs != list.rend(); ++fs) {
    if ((*fs)->ownsVolumeId(volumeId)) return (*fs)->getVolume(volumeId);
  }
  throw CInvalidVolumeIDError(volumeId);
}

P<IConstEnum> CFileSystemManager::getVolumeIds(const String& scheme) {
  P<CConstArray> ids = makeEmptyConstArray();
  for (const P<IFileSystem>& fs : snapshot()) appendAll(*ids, fs->getVolumeIds(scheme));
  return ids->getConstEnum();
}

void CFileSystemManager::addVolumeListener(PFrail<IFileSystemVolumeListener> listener) {
  CMutexLock lock(mutex);
  volumeListeners.addFrail(listener.object);
  if (volumeListeners.size() == 1) registerWithFileSystems();
}

void CFileSystemManager::addVolumeListener(P<IFileSystemVolumeListener> listener) {
  CMutexLock lock(mutex);
  volumeListeners.add(listener.get());
  if (volumeListeners.size() == 1) registerWithFileSystems();
}

void CFileSystemManager::removeVolumeListener(IFileSystemVolumeListener* listener) {
  CMutexLock lock(mutex);
  volumeListeners.remove(listener);
  if (volumeListeners.size() == 0) unregisterFromFileSystems();
}

int64_t CFileSystemManager::getAvailableSpace(const IURI& uri) {
  return newestForChecked(uri)->getAvailableSpace(uri);
}

P<IConstEnum> CFileSystemManager::getRootURIs() {
  P<CConstArray> roots = makeEmptyConstArray();
  for (const P<IFileSystem>& fs : snapshot()) appendAll(*roots, fs->getRootURIs());
  return roots->getConstEnum();
}

P<IEnum> CFileSystemManager::getAncestorURIs(const IURI& uri) {
  return newestForChecked(uri)->getAncestorURIs(uri);
}

P<IFileObjectCursor> CFileSystemManager::getFolderCursor(const IURI& folder,
                                                         const String& pattern) {
  return newestForChecked(folder)->getFolderCursor(folder, pattern);
}

P<IFileObjectCursor> CFileSystemManager::getShellFolderCursor(const IURI& folder) {
  return newestForChecked(folder)->getShellFolderCursor(folder);
}

bool CFileSystemManager::isVirtualURI(const IURI& uri) {
  return oldestForChecked(uri)->isVirtualURI(uri);
}

P<IFileObject> CFileSystemManager::getFileObject(const IURI& uri) {
  return newestForChecked(uri)->getFileObject(uri);
}

P<IURI> CFileSystemManager::getDefaultIconURI() {
  return nullptr;
}

P<IBase> CFileSystemManager::getExtra(const String& /*key*/) {
  return nullptr;
}

P<IFileInformation> CFileSystemManager::getFileInformation(const IURI& uri) {
  return oldestForChecked(uri)->getFileInformation(uri);
}

bool CFileSystemManager::deleteFile(const IURI& uri, bool undoable) {
  P<IFileSystem> fs = oldestFor(uri);
  return fs && fs->deleteFile(uri, undoable);
}

bool CFileSystemManager::deleteFolder(const IURI& uri, bool undoable) {
  P<IFileSystem> fs = oldestFor(uri);
  return fs && fs->deleteFolder(uri, undoable);
}

bool CFileSystemManager::deleteFolderTree(const IURI& uri, bool undoable) {
  P<IFileSystem> fs = oldestFor(uri);
  return fs && fs->deleteFolderTree(uri, undoable);
}

bool CFileSystemManager::createFolder(const IURI& uri, bool failIfExists) {
  return oldestForChecked(uri)->createFolder(uri, failIfExists);
}

void CFileSystemManager::addFileSystem(IFileSystem* fileSystem) {
  CMutexLock lock(mutex);
  fileSystems->add(P<IBase>(fileSystem));
  if (volumeListeners.size() > 0) {
    fileSystem->addVolumeListener(PFrail<IFileSystemVolumeListener>(this, false));
  }
}

void CFileSystemManager::removeFileSystem(IFileSystem* fileSystem) {
  CMutexLock lock(mutex);
  const int index = fileSystems->indexOf(P<IBase>(fileSystem));
  if (index < 0) return;
  // The list's reference may be the last one; the file system must outlive its call.
  P<IFileSystem> keep(fileSystem);
  fileSystems->removeAt(index);
  keep->removeVolumeListener(this);
}

int64_t CFileSystemManager::getFileSize(const IURI& uri) {
  if (uri.isEmpty() || uri.isFolder()) throw CFileNotFoundError(uri);
  P<IFileObject> item = getFileObject(uri);
  if (!item || item->isFolder()) throw CFileNotFoundError(uri);
  return item->getSize();
}

P<IFileTimes> CFileSystemManager::getFileTimes(const IURI& uri) {
  if (uri.isEmpty() || uri.isFolder()) throw CFileNotFoundError(uri);
  P<IFileObject> item = getFileObject(uri);
  if (!item) throw CFileNotFoundError(uri);
  return makeFileTimes(toMilliseconds(item->getCreationTime()),
                       toMilliseconds(item->getLastAccessTime()),
                       toMilliseconds(item->getLastWriteTime()));
}

bool CFileSystemManager::isFile(const IURI& uri) {
  if (uri.isFolder()) return false;
  P<IFileObject> item = findFileObject(uri);
  return item && item->isFile();
}

bool CFileSystemManager::isFolder(const IURI& uri) {
  if (!uri.isFolder()) return false;
  P<IFileObject> item = findFileObject(uri);
  return item && item->isFolder();
}

void CFileSystemManager::copyFile(const IURI& source, const IURI& destination, bool overwrite,
                                  IProgressListener* listener) {
  copyFileCompleted(source, destination, overwrite, listener);
}

void CFileSystemManager::moveFile(const IURI& source, const IURI& destination, bool overwrite,
                                  IProgressListener* listener) {
  checkFileURIs(source, destination);
  // Once copied onto itself, the file would be deleted as the source.
  if (win32::areURIsNested(source, destination)) {
    win32::throwCopyOrMoveError("ovra.CFileSystemManager.MoveFileFailed",
                                "Error moving file '%SRC%' to '%DEST%'.", source, destination);
  }
  // After a cancelled copy an old destination may still be there: the source stays.
  if (!copyFileCompleted(source, destination, overwrite, listener)) return;
  if (isFile(destination)) removeMovedSource(source, false);
}

void CFileSystemManager::moveFile(const IURI& source, const IURI& destination, bool overwrite) {
  moveFile(source, destination, overwrite, nullptr);
}

void CFileSystemManager::moveFolder(const IURI& source, const IURI& destination, bool overwrite) {
  checkFolderURIs(source, destination);
  const P<IURI> from = walkedFormOf(source);
  // A new letter case of the folder's own name is a rename: a copy would meet the folder.
  if (win32::isCaseOnlyRename(*from, destination)) {
    if (!win32::renameThroughSibling(*from, destination)) {
      win32::throwCopyOrMoveError("ovra.CFileSystemManager.MoveFolderFailed",
                                  "Error moving folder '%SRC%' to '%DEST%'.", source, destination);
    }
    return;
  }
  // Copying a folder into itself would not end; replacing its ancestor would delete it.
  if (win32::areURIsNested(*from, destination) || win32::areURIsNested(source, destination)) {
    win32::throwCopyOrMoveError("ovra.CFileSystemManager.MoveFolderFailed",
                                "Error moving folder '%SRC%' to '%DEST%'.", source, destination);
  }
  // Every entry has its place before anything is touched.
  FolderTree tree;
  planFolderTree(*from, String(""), destination, tree);
  if (overwrite && destination.isScheme(String(L"file")) && isFolder(destination)) {
    // The copy goes beside the old folder, which it replaces only once it is whole.
    const P<IURI> staging = stagingSibling(destination);
    try {
      moveFolderTree(tree, *from, *staging, destination, false);
      getSystem()->moveFolder(*staging, destination, true);
    } catch (...) {
      deleteFolderTree(*staging, false);
      throw;
    }
  } else {
    moveFolderTree(tree, *from, destination, destination, overwrite);
  }
  if (isFolder(destination)) removeMovedSource(*from, true);
}

void CFileSystemManager::onVolumeAdded(IFileSystem* /*fileSystem*/, const IURI* root) {
  relayToListeners(
      [this, root](IFileSystemVolumeListener& listener) { listener.onVolumeAdded(this, root); });
}

void CFileSystemManager::onVolumeRemoved(IFileSystem* /*fileSystem*/, const IURI* root) {
  relayToListeners(
      [this, root](IFileSystemVolumeListener& listener) { listener.onVolumeRemoved(this, root); });
}

int CFileSystemManager::getFileSystemCount() const {
  CMutexLock lock(mutex);
  return fileSystems->size();
}

P<IFileSystem> CFileSystemManager::getFileSystemAt(int index) const {
  CMutexLock lock(mutex);
  if (index < 0 || index >= fileSystems->size()) return P<IFileSystem>();
  return P<IFileSystem>(dynamic_cast<IFileSystem*>(fileSystems->getAt(index)));
}

CFileSystemManager::FileSystems CFileSystemManager::snapshot() const {
  CMutexLock lock(mutex);
  FileSystems list;
  list.reserve(static_cast<size_t>(fileSystems->size()));
  for (int i = 0; i < fileSystems->size(); ++i) {
    list.emplace_back(dynamic_cast<IFileSystem*>(fileSystems->getAt(i)));
  }
  return list;
}

P<IFileSystem> CFileSystemManager::newestFor(const IURI& uri) const {
  const FileSystems list = snapshot();
  for (auto fs = list.rbegin(); fs != list.rend(); ++fs) {
    if ((*fs)->canHandleURI(uri)) return *fs;
  }
  return nullptr;
}

P<IFileSystem> CFileSystemManager::oldestFor(const IURI& uri) const {
  for (const P<IFileSystem>& fs : snapshot()) {
    if (fs->canHandleURI(uri)) return fs;
  }
  return nullptr;
}

P<IFileSystem> CFileSystemManager::newestForChecked(const IURI& uri) const {
  P<IFileSystem> fs = newestFor(uri);
  if (!fs) throw CURITypeNotSupportedError(&uri);
  return fs;
}

P<IFileSystem> CFileSystemManager::oldestForChecked(const IURI& uri) const {
  P<IFileSystem> fs = oldestFor(uri);
  if (!fs) throw CURITypeNotSupportedError(&uri);
  return fs;
}

P<IFileObject> CFileSystemManager::findFileObject(const IURI& uri) {
  if (uri.isEmpty()) return nullptr;
  try {
    return getFileObject(uri);
  } catch (const CFileNotFoundError&) {
    // How the Windows file system reports a missing object.
    return nullptr;
  }
}

void CFileSystemManager::registerWithFileSystems() {
  const PFrail<IFileSystemVolumeListener> self(this, false);
  const FileSystems list = snapshot();
  for (auto fs = list.rbegin(); fs != list.rend(); ++fs) (*fs)->addVolumeListener(self);
}

void CFileSystemManager::unregisterFromFileSystems() {
  const FileSystems list = snapshot();
  for (auto fs = list.rbegin(); fs != list.rend(); ++fs) (*fs)->removeVolumeListener(this);
}

template <class Relay>
void CFileSystemManager::relayToListeners(Relay relay) {
  CMutexLock lock(mutex);
  // A copy of the list, each listener with a reference: a listener may remove itself,
  // or others, during its call. One that has been removed meanwhile is passed over.
  std::vector<P<IFileSystemVolumeListener>> listeners;
  for (int i = volumeListeners.size() - 1; i >= 0; --i) {
    PFrail<IFileSystemVolumeListener> listener = volumeListeners.getAt(i);
    listeners.push_back(P<IFileSystemVolumeListener>(listener.object));
    listener.reset();
  }
  for (const P<IFileSystemVolumeListener>& listener : listeners) {
    if (listener && isListed(listener.get())) relay(*listener);
  }
}

bool CFileSystemManager::copyFileCompleted(const IURI& source, const IURI& destination,
                                           bool overwrite, IProgressListener* listener) {
  checkFileURIs(source, destination);
  if (P<IFileSystem> native = newestFor(destination)) {
    // The file system's copy returns as well when the listener stops it, leaving an old
    // destination as it was: only the listener's answers tell a stopped copy.
    const P<win32::CStopRecorder> heard =
        listener ? P<win32::CStopRecorder>::adopt(new win32::CStopRecorder(listener))
                 : P<win32::CStopRecorder>();
    try {
      native->copyFile(source, destination, overwrite, heard.get());
      return !heard || !heard->stopped;
    } catch (const CMethodNotImplementedError&) {
      // This file system cannot copy the pair: the streams can.
    }
  }
  if (isFile(destination) && !overwrite) {
    win32::throwCopyOrMoveError("ovra.CFileSystemManager.CopyFile.Error.FileExists",
                                "Error copying file '%SRC%' to '%DEST%'. The file already exists.",
                                source, destination);
  }
  if (!destination.isScheme(String(L"file"))) {
    // Other schemes have no rename: the destination is written in place, and the part
    // of a cancelled copy goes.
    if (copyThroughStreams(source, destination, listener)) return true;
    deleteFile(destination, false);
    return false;
  }
  const P<IURI> staging = stagingSibling(destination);
  try {
    if (!copyThroughStreams(source, *staging, listener)) {
      deleteFile(*staging, false);
      return false;
    }
    getSystem()->moveFile(*staging, destination, overwrite);
  } catch (...) {
    deleteFile(*staging, false);
    throw;
  }
  return true;
}

bool CFileSystemManager::copyThroughStreams(const IURI& source, const IURI& target,
                                            IProgressListener* listener) {
  // The source first: a source that cannot be read touches no file.
  const P<IInStream> in = openInStream(source, kShareRead);
  const P<IOutStream> out = openOutStream(target, kShareNothing, kCreateOrReplace, false);
  const bool whole = copyStream(*in, *out, listener, kCopyBufferSize);
  in->close();
  out->close();
  return whole;
}

P<IURI> CFileSystemManager::walkedFormOf(const IURI& folder) {
  if (folder.isScheme(String(L"file"))) return folder.clone();
  // The last of the ancestors is the folder itself, as a "file" URI where it has a path.
  const P<IEnum> levels = getAncestorURIs(folder);
  P<IURI> last;
  while (levels && levels->hasMore()) last = P<IURI>(dynamic_cast<IURI*>(levels->next().get()));
  if (last && last->isFolder()) return last;
  return folder.clone();
}

void CFileSystemManager::planFolderTree(const IURI& folder, const String& place,
                                        const IURI& destination, FolderTree& tree) {
  const P<IFileObjectCursor> entries = getFolderCursor(folder, String(String::Null()));
  while (entries->next()) {
    const bool isFolderEntry = entries->isFolder();
    // A link is not entered: its target is no part of the tree, and may hold the tree.
    if (isFolderEntry && (entries->getAttributes() & kFileObjectLink)) continue;
    const P<IURI> entry = entries->getURI();
    const P<IURI> relative = entry->clone();
    relative->makeRelativeTo(folder);
    if (!isNameInFolder(*relative, isFolderEntry)) {
      win32::throwCopyOrMoveError("ovra.CFileSystemManager.MoveFolderFailed",
                                  "Error moving folder '%SRC%' to '%DEST%'.", folder,
                                  *placeUnder(destination, place));
    }
    const String entryPlace = place + relative->getRawPath();
    tree.push_back(FolderTreeEntry{entry, entryPlace, isFolderEntry});
    if (isFolderEntry) planFolderTree(*entry, entryPlace, destination, tree);
  }
}

void CFileSystemManager::moveFolderTree(const FolderTree& tree, const IURI& source,
                                        const IURI& destination, const IURI& named,
                                        bool overwrite) {
  makeTargetFolder(source, destination, named, overwrite);
  for (const FolderTreeEntry& entry : tree) {
    const P<IURI> target = placeUnder(destination, entry.place);
    if (entry.folder) {
      makeTargetFolder(*entry.source, *target, *placeUnder(named, entry.place), overwrite);
      continue;
    }
    try {
      copyFile(*entry.source, *target, overwrite, nullptr);
    } catch (const CError&) {
      // Named by the folder that holds the file and that folder's target.
      win32::throwCopyOrMoveError(
          "ovra.CFileSystemManager.MoveFolderFailed", "Error moving folder '%SRC%' to '%DEST%'.",
          *entry.source->getParent(), *placeUnder(named, entry.place)->getParent());
    }
  }
}

void CFileSystemManager::makeTargetFolder(const IURI& source, const IURI& target, const IURI& named,
                                          bool overwrite) {
  if (isFolder(target) && overwrite) deleteFolderTree(target, false);
  if (isFolder(target)) {
    win32::throwCopyOrMoveError(
        "ovra.CFileSystemManager.MoveFolderFailed.FolderExists",
        "Error moving folder '%SRC%' to '%DEST%'. The folder already exists.", source, named);
  }
  createFolder(target, false);
  if (!isFolder(target)) {
    win32::throwCopyOrMoveError(
        "ovra.CFileSystemManager.MoveFolderFailed.CreateFolder",
        "Error moving folder '%SRC%' to '%DEST%'. Could not create the folder.", source, named);
  }
}

void CFileSystemManager::removeMovedSource(const IURI& source, bool folder) {
  try {
    if (folder) {
      deleteFolderTree(source, true);
    } else {
      deleteFile(source, true);
    }
  } catch (const CInvalidArgError&) {
    // The recycle bin cannot take it (a relative or network path): the whole copy is
    // the way back.
    if (folder) {
      deleteFolderTree(source, false);
    } else {
      deleteFile(source, false);
    }
  }
}

P<IURI> CFileSystemManager::stagingSibling(const IURI& destination) {
  const P<IURI> parent = destination.getParent();
  if (!parent)
    throw CInvalidArgError(String(String::Null()), String(String::Null()), nullptr, nullptr);
  const bool folder = destination.isFolder();
  for (int attempt = 0;; ++attempt) {
    CStringFormat name{String(folder ? "%s.part-%08X/" : "%s.part-%08X")};
    name.doString(destination.getName());
    name.doInt(getRandomNumberGenerator()->next(), false);
    P<IURI> sibling = makeURI(String::Null(), name.getString());
    sibling->resolve(*parent);
    const bool taken = folder ? isFolder(*sibling) : isFile(*sibling);
    if (!taken) return sibling;
    if (attempt == kStagingNameAttempts) {
      win32::throwCopyOrMoveError(
          "ovra.CFileSystemManager.CopyFile.Error.FileExists",
          "Error copying file '%SRC%' to '%DEST%'. The file already exists.", destination,
          *sibling);
    }
  }
}

bool CFileSystemManager::isListed(IFileSystemVolumeListener* listener) const {
  for (int i = 0; i < volumeListeners.size(); ++i) {
    PFrail<IFileSystemVolumeListener> each = volumeListeners.getAt(i);
    const bool same = each.object == listener;
    each.reset();
    if (same) return true;
  }
  return false;
}

}  // namespace ovra
