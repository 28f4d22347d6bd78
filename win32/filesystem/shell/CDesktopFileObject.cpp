#include "win32/filesystem/shell/CDesktopFileObject.h"

#include <windows.h>
#include <shlobj.h>

#include "core/errors/CError.h"
#include "core/errors/CReadOnlyError.h"
#include "win32/filesystem/ItemIDListURIs.h"
#include "win32/filesystem/shell/CShellFolder.h"
#include "win32/filesystem/shell/ShellIdLists.h"

namespace ovra::win32 {

namespace {

[[noreturn]] void throwRootError() {
  throw CError(String("Error obtaining information about the shell's root item."),
               String(String::Null()));
}

}  // namespace

CDesktopFileObject::CDesktopFileObject() : subFolders(false), fileSystemAncestor(false) {
  idList = specialFolderIdList(CSIDL_DESKTOP);
  if (!idList) throwRootError();
  SHFILEINFOW info = {};
  info.dwAttributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
  if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(idList->getList()), 0, &info, sizeof info,
                      SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES | SHGFI_ATTR_SPECIFIED)) {
    throwRootError();
  }
  name = String::copyOf(info.szDisplayName);
  subFolders = (info.dwAttributes & SFGAO_HASSUBFOLDER) != 0;
  fileSystemAncestor = (info.dwAttributes & SFGAO_FILESYSANCESTOR) != 0;
  uri = itemIDListToURI(*idList, true);
}

int CDesktopFileObject::getKind() {
  return 1;
}

bool CDesktopFileObject::isFile() {
  return false;
}

bool CDesktopFileObject::isFolder() {
  return true;
}

bool CDesktopFileObject::hasSubFolders() {
  return subFolders;
}

bool CDesktopFileObject::isFileSystemAncestor() {
  return fileSystemAncestor;
}

String CDesktopFileObject::getName() {
  return name;
}

int64_t CDesktopFileObject::getSize() {
  return -1;
}

int64_t CDesktopFileObject::getLastAccessTime() {
  return -1;
}

int64_t CDesktopFileObject::getLastWriteTime() {
  return -1;
}

int64_t CDesktopFileObject::getCreationTime() {
  return -1;
}

void CDesktopFileObject::setCreationTime(int64_t /*time*/) {
  throw CReadOnlyError(String("desktop"));
}

int CDesktopFileObject::getAttributes() {
  return 0;
}

void CDesktopFileObject::setAttributes(int /*flags*/) {
  throw CReadOnlyError(String("desktop"));
}

P<IURI> CDesktopFileObject::getURI() {
  return uri;
}

P<IURI> CDesktopFileObject::getIcon(bool open) {
  return CShellFolder::getIconURIOfIdList(*idList, open);
}

String CDesktopFileObject::getTypeName() {
  return String(String::Null());
}

}  // namespace ovra::win32
