#include "win32/filesystem/files/CFileSystemFileObject.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "core/errors/uriToNativePathViaSystem.h"
#include "core/registry/Services.h"
#include "core/win32/TScopedHandle.h"
#include "core/win32/Win32Error.h"
#include "win32/filesystem/PathTexts.h"
#include "win32/filesystem/files/FindEntry.h"
#include "win32/system/time/FileTime.h"
#include "win32/filesystem/IFileTypesManager.h"
#include "win32/filesystem/shell/FileIcons.h"

namespace ovra::win32 {

namespace {

constexpr int kHidden = 1;
constexpr int kReadOnly = 2;
// cFileName holds 260 units; the last is kept for the terminator.
constexpr size_t kLongestName = MAX_PATH - 1;

// A FILETIME of 0 is what Windows leaves where it has no time.
int64_t timeOf(const FILETIME& time) {
  if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0) return -1;
  return fileTimeToTime(time);
}

[[noreturn]] void throwLastError(const IURI* uri) {
  throwError(GetLastError(), String(String::Null()), uri);
}

}  // namespace

CFileSystemFileObject::CFileSystemFileObject(const IURI& uri)
    : sizeKnown(true), iconLookedUp{false, false} {
  String path = uriToNativePathViaSystem(uri, false);
  if (path->length() == 3 && path->charAt(1) == ':') {
    readDriveRoot(path, uri);
  } else {
    if (path->endsWith("\\") || path->endsWith("/")) path = path.substring(0, path->length() - 1);
    if (!findEntry(path, record)) throwLastError(&uri);
  }
  this->uri = uri.clone();
}

void CFileSystemFileObject::readDriveRoot(const String& path, const IURI& uri) {
  std::memset(&record, 0, sizeof record);
  record.dwFileAttributes = GetFileAttributesW(CWideText(path).get());
  if (record.dwFileAttributes == INVALID_FILE_ATTRIBUTES) throwLastError(&uri);

  const String drive = uri.getName();
  String name = drive;
  wchar_t label[MAX_PATH + 1] = {};
  if (GetVolumeInformationW(CWideText(drive + "\\").get(), label, MAX_PATH, nullptr, nullptr,
                            nullptr, nullptr, 0) &&
      label[0] != L'\0') {
    name = String::copyOf(label) + " (" + drive + ")";
  }
  const CWideText wideName(name);
  const size_t units = std::min(std::wcslen(wideName.get()), kLongestName);
  std::wmemcpy(record.cFileName, wideName.get(), units);
  record.cFileName[units] = L'\0';

  // The volume device answers for the root's size and times, where it answers at all;
  // what it cannot tell stays unknown rather than 4 GB or 1601.
  sizeKnown = false;
  const CKernelHandle device(CreateFileW(CWideText(String("\\\\.\\") + drive).get(), 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         0, nullptr));
  if (!device) return;
  SetLastError(NO_ERROR);
  DWORD high = 0;
  const DWORD low = GetFileSize(device.get(), &high);
  if (low != INVALID_FILE_SIZE || GetLastError() == NO_ERROR) {
    record.nFileSizeLow = low;
    record.nFileSizeHigh = high;
    sizeKnown = true;
  }
  if (!GetFileTime(device.get(), &record.ftCreationTime, &record.ftLastAccessTime,
                   &record.ftLastWriteTime)) {
    record.ftCreationTime = record.ftLastAccessTime = record.ftLastWriteTime = FILETIME{};
  }
}

int CFileSystemFileObject::getKind() {
  return (record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

bool CFileSystemFileObject::isFile() {
  return getKind() == 0;
}

bool CFileSystemFileObject::isFolder() {
  return getKind() == 1;
}

bool CFileSystemFileObject::hasSubFolders() {
  return isFolder();
}

bool CFileSystemFileObject::isFileSystemAncestor() {
  return isFolder();
}

String CFileSystemFileObject::getName() {
  return String::copyOf(record.cFileName);
}

int64_t CFileSystemFileObject::getSize() {
  if (!sizeKnown) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(record.nFileSizeHigh) << 32) |
                              record.nFileSizeLow);
}

int64_t CFileSystemFileObject::getLastAccessTime() {
  return timeOf(record.ftLastAccessTime);
}

int64_t CFileSystemFileObject::getLastWriteTime() {
  return timeOf(record.ftLastWriteTime);
}

int64_t CFileSystemFileObject::getCreationTime() {
  return timeOf(record.ftCreationTime);
}

void CFileSystemFileObject::setCreationTime(int64_t time) {
  record.ftCreationTime =
      writeCreationTime(uriToNativePathViaSystem(*uri, false), time, isFolder());
}

int CFileSystemFileObject::getAttributes() {
  int flags = 0;
  if (record.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) flags |= kHidden;
  if (record.dwFileAttributes & FILE_ATTRIBUTE_READONLY) flags |= kReadOnly;
  return flags;
}

void CFileSystemFileObject::setAttributes(int flags) {
  record.dwFileAttributes = writeAttributes(uriToNativePathViaSystem(*uri, false), flags);
}

P<IURI> CFileSystemFileObject::getURI() {
  return uri;
}

P<IURI> CFileSystemFileObject::getIcon(bool open) {
  const int state = open ? 1 : 0;
  if (!iconLookedUp[state]) {
    icons[state] = getFileIconURI(*uri, open);
    iconLookedUp[state] = true;
  }
  return icons[state];
}

String CFileSystemFileObject::getTypeName() {
  P<IFileType> type = getFileTypesManager()->getFileTypeForExtension(uri->getExtension());
  if (!type) return String(String::Null());
  return type->getDescription();
}

DWORD CFileSystemFileObject::writeAttributes(const String& path, int flags) {
  const CWideText file(path);
  DWORD attributes = GetFileAttributesW(file.get());
  if (attributes == INVALID_FILE_ATTRIBUTES) throwLastError(nullptr);
  attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  if (flags & kHidden) attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (flags & kReadOnly) attributes |= FILE_ATTRIBUTE_READONLY;
  if (!SetFileAttributesW(file.get(), attributes)) throwLastError(nullptr);
  return attributes;
}

FILETIME CFileSystemFileObject::writeCreationTime(const String& path, int64_t time, bool folder) {
  // Windows opens a folder only with backup semantics.
  const CKernelHandle item(
      CreateFileW(CWideText(path).get(), FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  folder ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!item) throwLastError(nullptr);
  FILETIME creation;
  timeToFileTime(time, creation);
  if (!SetFileTime(item.get(), &creation, nullptr, nullptr)) {
    throwError(GetLastError(), String(String::Null()), nullptr);
  }
  return creation;
}

}  // namespace ovra::win32
