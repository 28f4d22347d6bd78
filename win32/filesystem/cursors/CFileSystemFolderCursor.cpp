#include "win32/filesystem/cursors/CFileSystemFolderCursor.h"

#include <cstring>
#include <cwchar>
#include <typeinfo>

#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/localize.h"
#include "core/errors/uriToNativePathViaSystem.h"
#include "streams/win32/NativePaths.h"
#include "win32/filesystem/PathTexts.h"
#include "win32/filesystem/files/CFileSystemFileObject.h"
#include "win32/system/time/FileTime.h"
#include "win32/filesystem/FolderNames.h"
#include "win32/filesystem/shell/FileIcons.h"

namespace ovra::win32 {

namespace {

constexpr int kHidden = 1;
constexpr int kReadOnly = 2;

// A FILETIME of 0 is what Windows leaves where it has no time.
int64_t timeOf(const FILETIME& time) {
  if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0) return -1;
  return fileTimeToTime(time);
}

bool isDots(const WIN32_FIND_DATAW& record) {
  return (record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (std::wcscmp(record.cFileName, L".") == 0 || std::wcscmp(record.cFileName, L"..") == 0);
}

// A pattern names entries of this folder only: no separator, drive or parent step.
bool reachesOutside(const String& pattern) {
  for (const char* part : {"\\", "/", ":", ".."}) {
    if (!pattern->find(part, 0).isEnd()) return true;
  }
  return false;
}

}  // namespace

int CFileSystemFolderCursor::attributesOf(const WIN32_FIND_DATAW& entry) {
  int flags = 0;
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) flags |= kHidden;
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) flags |= kReadOnly;
  // The search tells the reparse tag. Only a name surrogate (a junction, a symbolic
  // link) leads elsewhere; a cloud file's placeholder, say, holds its own contents.
  if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      IsReparseTagNameSurrogate(entry.dwReserved0)) {
    flags |= kFileObjectLink;
  }
  return flags;
}

CFileSystemFolderCursor::CFileSystemFolderCursor(const IURI& folder, const String& pattern)
    : folder(*asFolderURI(folder)),
      search(INVALID_HANDLE_VALUE),
      first(true),
      iconLookedUp{false, false} {
  std::memset(&record, 0, sizeof record);
  if (!pattern->isNull() && reachesOutside(pattern)) {
    // Named by its type: the object being made must not be held by the error.
    throw CInvalidArgError(String("pattern"), String("CFileSystemFolderCursor"), nullptr,
                           &typeid(CFileSystemFolderCursor));
  }
  String path = uriToNativePath(folder, false);
  // A URI without a Windows path names no folder; an empty path would search the
  // current drive's root.
  if (path->isEmpty()) return;
  if (!path->endsWith("/") && !path->endsWith("\\")) path = path + L"\\";
  path = path + (pattern->isNull() || pattern->isEmpty() ? String("*") : pattern);
  // A folder that cannot be searched is an empty one.
  search = FindFirstFileW(CWideText(path).get(), &record);
  skipDots();
}

CFileSystemFolderCursor::~CFileSystemFolderCursor() {
  if (isOnEntry()) FindClose(search);
}

bool CFileSystemFolderCursor::advance() {
  iconLookedUp[0] = iconLookedUp[1] = false;
  icons[0].reset();
  icons[1].reset();
  if (!FindNextFileW(search, &record)) {
    FindClose(search);
    search = INVALID_HANDLE_VALUE;
  }
  return isOnEntry();
}

void CFileSystemFolderCursor::skipDots() {
  while (isOnEntry() && isDots(record)) advance();
}

bool CFileSystemFolderCursor::next() {
  if (first) {
    first = false;
    return isOnEntry();
  }
  if (!isOnEntry()) return false;
  if (advance()) skipDots();
  return isOnEntry();
}

P<IFileObjectCursor> CFileSystemFolderCursor::getChildCursor() {
  if (!isFolder()) {
    throw CError(localize(String("ovra.win32.CFileSystemFolderCursor.notAFolder"),
                          String("The file object is not a folder.")),
                 String(String::Null()));
  }
  return P<IFileObjectCursor>::adopt(new CFileSystemFolderCursor(*getURI(), String()));
}

int CFileSystemFolderCursor::getKind() {
  return (record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

bool CFileSystemFolderCursor::isFile() {
  return getKind() == 0;
}

bool CFileSystemFolderCursor::isFolder() {
  return getKind() == 1;
}

bool CFileSystemFolderCursor::hasSubFolders() {
  return isFolder();
}

bool CFileSystemFolderCursor::isFileSystemAncestor() {
  return isFolder();
}

String CFileSystemFolderCursor::getName() {
  return String::copyOf(record.cFileName);
}

int64_t CFileSystemFolderCursor::getSize() {
  return static_cast<int64_t>((static_cast<uint64_t>(record.nFileSizeHigh) << 32) |
                              record.nFileSizeLow);
}

int64_t CFileSystemFolderCursor::getLastAccessTime() {
  return timeOf(record.ftLastAccessTime);
}

int64_t CFileSystemFolderCursor::getLastWriteTime() {
  return timeOf(record.ftLastWriteTime);
}

int64_t CFileSystemFolderCursor::getCreationTime() {
  return timeOf(record.ftCreationTime);
}

void CFileSystemFolderCursor::setCreationTime(int64_t time) {
  record.ftCreationTime = CFileSystemFileObject::writeCreationTime(
      uriToNativePathViaSystem(*getURI(), false), time, isFolder());
}

int CFileSystemFolderCursor::getAttributes() {
  return attributesOf(record);
}

void CFileSystemFolderCursor::setAttributes(int flags) {
  record.dwFileAttributes =
      CFileSystemFileObject::writeAttributes(uriToNativePathViaSystem(*getURI(), false), flags);
}

P<IURI> CFileSystemFolderCursor::getURI() {
  String path = String::copyOf(record.cFileName);
  if (isFolder()) path = path + L"/";
  P<IURI> entry = makeURI(String::Null(), path);
  entry->resolve(folder);
  return entry;
}

P<IURI> CFileSystemFolderCursor::getIcon(bool open) {
  const int state = open ? 1 : 0;
  if (!iconLookedUp[state]) {
    icons[state] = getFileIconURI(*getURI(), open);
    iconLookedUp[state] = true;
  }
  return icons[state];
}

String CFileSystemFolderCursor::getTypeName() {
  return String(String::Null());
}

}  // namespace ovra::win32
