#include "win32/filesystem/shell/CShellFileObject.h"

#include <windows.h>
#include <shlobj.h>

#include "core/errors/CReadOnlyError.h"
#include "core/registry/Services.h"
#include "win32/filesystem/files/CFileSystemFileObject.h"
#include "win32/filesystem/ItemIDListURIs.h"
#include "win32/system/ISystem.h"

namespace ovra::win32 {

namespace {

constexpr int kHidden = 1;
constexpr int kReadOnly = 2;
constexpr SFGAOF kAttributesAskedFor = SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_FILESYSANCESTOR |
                                       SFGAO_BROWSABLE | SFGAO_HIDDEN | SFGAO_READONLY;

}  // namespace

CShellFileObject::CShellFileObject()
    : kind(-1),
      attributes(0),
      subFolders(false),
      fileSystemAncestor(false),
      size(-1),
      lastAccessTime(-1),
      lastWriteTime(-1),
      creationTime(-1),
      detailsLoaded(false),
      iconLookedUp{false, false} {}

CShellFileObject::CShellFileObject(const P<CShellFolder>& folder, const CItemIDList& item)
    : CShellFileObject() {
  setItem(folder, item);
}

bool CShellFileObject::setItem(const P<CShellFolder>& folder, const CItemIDList& item) {
  parentFolder = folder;
  const SFGAOF shellAttributes = folder->getAttributesOf(item, kAttributesAskedFor);
  // An item that the shell opens in place (an archive) is a file.
  const bool isFolderItem =
      (shellAttributes & SFGAO_FOLDER) && !(shellAttributes & SFGAO_BROWSABLE);
  kind = isFolderItem ? 1 : 0;
  subFolders = isFolderItem;
  fileSystemAncestor = isFolderItem && (shellAttributes & SFGAO_FILESYSANCESTOR);
  attributes = 0;
  if (shellAttributes & SFGAO_HIDDEN) attributes |= kHidden;
  if (shellAttributes & SFGAO_READONLY) attributes |= kReadOnly;
  name = folder->getDisplayNameOf(item, SHGDN_INFOLDER);

  String path{String::Null()};
  if (shellAttributes & SFGAO_FILESYSTEM) {
    path = folder->getDisplayNameOf(item, SHGDN_FORPARSING);
    if (isFolderItem && !path->isNull() && !path->endsWith("/") && !path->endsWith("\\")) {
      path += "\\";
    }
  }
  this->item = CItemIDList::clone(item);
  absoluteList = CItemIDList::clone(folder->getIdList());
  absoluteList->append(item);
  shellURI = itemIDListToURI(*absoluteList, isFolderItem);
  if (!path->isNull()) {
    fileURI = getSystem()->nativePathToURI(path);
    uri = fileURI;
  } else {
    fileURI = nullptr;
    uri = shellURI;
  }
  detailsLoaded = false;
  iconLookedUp[0] = iconLookedUp[1] = false;
  icons[0] = icons[1] = nullptr;
  return shellAttributes != 0;
}

int CShellFileObject::getKind() {
  return kind;
}

bool CShellFileObject::isFile() {
  return kind == 0;
}

bool CShellFileObject::isFolder() {
  return kind == 1;
}

bool CShellFileObject::hasSubFolders() {
  return subFolders;
}

bool CShellFileObject::isFileSystemAncestor() {
  return fileSystemAncestor;
}

String CShellFileObject::getName() {
  return name;
}

int64_t CShellFileObject::getSize() {
  loadDetails();
  return size;
}

int64_t CShellFileObject::getLastAccessTime() {
  loadDetails();
  return lastAccessTime;
}

int64_t CShellFileObject::getLastWriteTime() {
  loadDetails();
  return lastWriteTime;
}

int64_t CShellFileObject::getCreationTime() {
  loadDetails();
  return creationTime;
}

void CShellFileObject::setCreationTime(int64_t time) {
  CFileSystemFileObject::writeCreationTime(writablePath(), time, isFolder());
  if (detailsLoaded) creationTime = time;
}

int CShellFileObject::getAttributes() {
  return attributes;
}

void CShellFileObject::setAttributes(int flags) {
  CFileSystemFileObject::writeAttributes(writablePath(), flags);
  attributes = flags & (kHidden | kReadOnly);
}

P<IURI> CShellFileObject::getURI() {
  return uri;
}

P<IURI> CShellFileObject::getIcon(bool open) {
  if (!parentFolder) return nullptr;
  const int state = open ? 1 : 0;
  if (!iconLookedUp[state]) {
    icons[state] = parentFolder->getIconURI(*item, open);
    iconLookedUp[state] = true;
  }
  return icons[state];
}

String CShellFileObject::getTypeName() {
  if (!parentFolder) return String(String::Null());
  return parentFolder->getTypeName(*item);
}

void CShellFileObject::loadDetails() {
  if (detailsLoaded) return;
  if (fileURI) {
    CFileSystemFileObject file(*fileURI);
    size = file.getSize();
    lastAccessTime = file.getLastAccessTime();
    lastWriteTime = file.getLastWriteTime();
    creationTime = file.getCreationTime();
  } else {
    size = lastAccessTime = lastWriteTime = creationTime = -1;
  }
  detailsLoaded = true;
}

String CShellFileObject::writablePath() const {
  if (!fileURI) {
    String text;
    if (uri) uri->toString(text);
    throw CReadOnlyError(text);
  }
  return getSystem()->uriToNativePath(*fileURI, false);
}

}  // namespace ovra::win32
