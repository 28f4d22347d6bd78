#include "win32/filesystem/CFileOperations.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CFileError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/errors/localize.h"
#include "core/win32/Win32Error.h"
#include "core/win32/WindowsVersion.h"
#include "text/CStringFormat.h"
#include "win32/filesystem/IProgressListener.h"

namespace ovra::win32 {

namespace {

constexpr DWORD kCopyBlockSize = 65536;
// FOF_SILENT, FOF_NOCONFIRMATION, FOF_ALLOWUNDO, FOF_NOERRORUI.
constexpr FILEOP_FLAGS kRecycleFlags = 0x454;

const wchar_t* wideOf(const String& text) {
  return static_cast<const wchar_t*>(text->data());
}

String textOf(const IURI& uri) {
  String text;
  return uri.toString(text);
}

bool endsWithSeparator(const String& path) {
  const int length = path->length();
  if (length == 0) return false;
  const unsigned int last = path->charAt(length - 1);
  return last == L'\\' || last == L'/';
}

bool isSeparator(unsigned int c) {
  return c == L'\\' || c == L'/';
}

// The path without a leading "\\?\", where "?" is no wildcard.
String withoutLongPrefix(const String& path) {
  return path->startsWith(L"\\\\?\\") ? path.substring(4) : path;
}

// An absolute path on a drive, such as C:\dir: the only kind the shell may move to the
// recycle bin (it would resolve a relative one against the current folder, and delete
// a network path for good).
bool isAbsoluteDrivePath(const String& path) {
  const String plain = withoutLongPrefix(path);
  const unsigned int drive = plain->charAt(0);
  const bool letter = (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
  return letter && plain->charAt(1) == L':' && isSeparator(plain->charAt(2));
}

[[noreturn]] void throwCopyError(const IURI& source, const IURI& destination, DWORD error) {
  const String text =
      localize(String("ovra.CFileSystem.CopyFileFailed"),
               String("Error copying file '%SRC%' to '%DEST%' (%MSG%)."))
          .replaceAll(String("%SRC%"), textOf(source))
          .replaceAll(String("%DEST%"), textOf(destination))
          .replaceAll(String("%MSG%"), getErrorText(error));
  throw CFileError(text, nullptr);
}

[[noreturn]] void throwPathError(const char* key, const char* defaultText, const char* placeholder,
                                 const String& path, const String& message) {
  const String text = localize(String(key), String(defaultText))
                          .replaceAll(String(placeholder), path)
                          .replaceAll(String("%MSG%"), message);
  throw CError(text, String(String::Null()));
}

[[noreturn]] void throwCreateError(const IURI& uri, DWORD error) {
  throwPathError("ovra.CFileSystem.CreateFolderFailed", "Error creating the folder '%DIR%' (%MSG%).",
                 "%DIR%", textOf(uri), getErrorText(error));
}

// Closes a file or search handle when it goes.
class CHandleGuard {
public:
  using Closer = BOOL(WINAPI*)(HANDLE);
  CHandleGuard(HANDLE handle, Closer closer) : handle(handle), closer(closer) {}
  ~CHandleGuard() { close(); }
  CHandleGuard(const CHandleGuard&) = delete;
  CHandleGuard& operator=(const CHandleGuard&) = delete;
  void close() {
    if (handle != INVALID_HANDLE_VALUE) closer(handle);
    handle = INVALID_HANDLE_VALUE;
  }

private:
  HANDLE handle;
  Closer closer;
};

}  // namespace

CFileOperations::CFileOperations(P<IPathes> pathConverter, BOOL* cancelCopies)
    : pathConverter(pathConverter), cancelCopies(cancelCopies) {}

void CFileOperations::copyFile(const IURI& source, const IURI& destination, bool overwrite,
                               IProgressListener* listener) {
  const String none{String::Null()};
  if (source.isEmpty() || source.isFolder() || destination.isEmpty() || destination.isFolder()) {
    throw CInvalidArgError(none, none, nullptr, nullptr);
  }
  if (!source.isScheme(String(L"file")) || !destination.isScheme(String(L"file"))) {
    throw CMethodNotImplementedError(String("CFileSystem::copyFile"), nullptr, nullptr);
  }
  const String from = nativePathOf(source, "CFileSystem::copyFile");
  const String to = nativePathOf(destination, "CFileSystem::copyFile");
  if (from->isNull() || to->isNull()) throw CInvalidArgError(none, none, nullptr, nullptr);
  if (listener) {
    P<IProgressListener> held(listener);
    copyWithProgress(from, to, overwrite, listener, source, destination);
    return;
  }
  if (!CopyFileW(wideOf(toWCharString(from)), wideOf(toWCharString(to)), overwrite ? FALSE : TRUE)) {
    throwCopyError(source, destination, GetLastError());
  }
}

bool CFileOperations::deleteFile(const IURI& uri, bool undoable) {
  if (uri.isEmpty()) return false;
  if (uri.hasScheme() && !uri.isScheme(String(L"file"))) return false;
  if (undoable) return shellDelete(uri);
  return deleteFilePath(nativePathOf(uri, "CFileSystem::deleteFile"));
}

bool CFileOperations::deleteFolder(const IURI& uri, bool undoable) {
  if (uri.isEmpty()) return false;
  if (uri.hasScheme() && !uri.isScheme(String(L"file"))) return false;
  if (undoable) return shellDelete(uri);
  return deleteFolderPath(nativePathOf(uri, "CFileSystem::deleteFolder"));
}

bool CFileOperations::deleteFolderTree(const IURI& uri, bool undoable) {
  if (uri.isEmpty()) return false;
  if (uri.hasScheme() && !uri.isScheme(String(L"file"))) return false;
  if (undoable) return shellDelete(uri);
  return deleteFolderTreePath(nativePathOf(uri, "CFileSystem::deleteFolderTree"));
}

bool CFileOperations::createFolder(const IURI& uri, bool failIfExists) {
  String path = nativePathOf(uri, "CFileSystem::createFolder");
  if (path->find(L"\\", 0).isEnd() && path->find(L"/", 0).isEnd()) {
    throwCreateError(uri, ERROR_INVALID_NAME);
  }
  if (endsWithSeparator(path)) path = path.substring(0, path->length() - 1);
  if (path->find(L"\\", 0).isEnd() && path->find(L"/", 0).isEnd()) {
    // A drive such as "C:" is never made; only one that is not there is an error.
    const DWORD attributes = GetFileAttributesW(wideOf(toWCharString(path + L"\\")));
    if (attributes == INVALID_FILE_ATTRIBUTES) throwCreateError(uri, ERROR_PATH_NOT_FOUND);
    return true;
  }
  // Every ancestor first; those that exist, drives and shares fail harmlessly.
  for (int i = 0; i < path->length(); ++i) {
    if (isSeparator(path->charAt(i))) {
      CreateDirectoryW(wideOf(toWCharString(path.substring(0, i))), nullptr);
    }
  }
  if (CreateDirectoryW(wideOf(toWCharString(path)), nullptr)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS && !failIfExists) return false;
  throwCreateError(uri, error);
}

bool CFileOperations::deleteFilePath(const String& path) {
  const String wide = toWCharString(path);
  const DWORD attributes = GetFileAttributesW(wideOf(wide));
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    SetFileAttributesW(wideOf(wide), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (DeleteFileW(wideOf(wide))) return true;
  const DWORD error = GetLastError();
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(wideOf(wide), attributes);
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  throwPathError("ovra.CFileSystem.DeleteFileFailed", "Error deleting the file '%FILE%' (%MSG%).",
                 "%FILE%", path, getErrorText(error));
}

bool CFileOperations::deleteFolderPath(const String& path) {
  if (RemoveDirectoryW(wideOf(toWCharString(path)))) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  throwPathError("ovra.CFileSystem.DeleteFolderFailed",
                 "Error deleting the folder '%FOLDER%' (%MSG%).", "%FOLDER%", path,
                 getErrorText(error));
}

bool CFileOperations::deleteFolderTreePath(const String& folderPath) {
  const String path = endsWithSeparator(folderPath) ? folderPath : folderPath + L"\\";
  // A folder that is itself a link goes alone: its target is not part of the tree.
  const DWORD attributes = GetFileAttributesW(wideOf(toWCharString(path)));
  if (attributes != INVALID_FILE_ATTRIBUTES && isLink(path, attributes)) {
    return removeLink(path, true);
  }
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(wideOf(toWCharString(path + L"*")), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    CHandleGuard closing(search, FindClose);
    do {
      const String name = String::copyOf(entry.cFileName);
      const String child = path + name;
      if (isLink(child, entry.dwFileAttributes)) {
        removeLink(child, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
      } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (name != String(L".") && name != String(L"..")) deleteFolderTreePath(child + L"\\");
      } else {
        deleteFile(*pathConverter->nativePathToURI(child), false);
      }
    } while (FindNextFileW(search, &entry));
  }
  return deleteFolderPath(path);
}

bool CFileOperations::shellDelete(const IURI& uri) {
  String path = nativePathOf(uri, "CFileSystem::shellDelete");
  if (!isAbsoluteDrivePath(path)) {
    throw CInvalidArgError(String("not an absolute path on a drive: '") + path + "'",
                           String("CFileSystem::shellDelete"), nullptr, nullptr);
  }
  // A folder's name goes without its final separator: given one, the shell answers
  // success and moves nothing. A drive root keeps it.
  if (endsWithSeparator(path) && withoutLongPrefix(path)->length() > 3) {
    path = path.substring(0, path->length() - 1);
  }
  int result;
  if (isWindowsNT()) {
    // The shell's list of names ends with two NULs.
    std::wstring names(wideOf(toWCharString(path)));
    names.push_back(L'\0');
    SHFILEOPSTRUCTW operation;
    std::memset(&operation, 0, sizeof(operation));
    operation.wFunc = FO_DELETE;
    operation.pFrom = names.c_str();
    operation.fFlags = kRecycleFlags;
    result = SHFileOperationW(&operation);
  } else {
    std::string names(static_cast<const char*>(toCPString(path)->data()));
    names.push_back('\0');
    SHFILEOPSTRUCTA operation;
    std::memset(&operation, 0, sizeof(operation));
    operation.wFunc = FO_DELETE;
    operation.pFrom = names.c_str();
    operation.fFlags = kRecycleFlags;
    result = SHFileOperationA(&operation);
  }
  if (result == 0) return true;
  if (GetFileAttributesW(wideOf(toWCharString(path))) == INVALID_FILE_ATTRIBUTES) return false;
  CStringFormat message{String("shell error %d")};
  message.doInt(result, true);
  throwPathError("ovra.CFileSystem.shellDeleteUndoable", "Error deleting the file '%FILE%' (%MSG%).",
                 "%FILE%", pathConverter->uriToNativePath(uri, true), message.getString());
}

bool CFileOperations::isLink(const String& /*path*/, DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool CFileOperations::removeLink(const String& path, bool folder) {
  return folder ? deleteFolderPath(path) : deleteFilePath(path);
}

String CFileOperations::nativePathOf(const IURI& uri, const char* method) const {
  const String path = pathConverter->uriToNativePath(uri, false);
  const String plain = withoutLongPrefix(path);
  if (!plain->find(L"*", 0).isEnd() || !plain->find(L"?", 0).isEnd()) {
    throw CInvalidArgError(String("a path with wildcards: '") + path + "'", String(method),
                           nullptr, nullptr);
  }
  return path;
}

void CFileOperations::copyWithProgress(const String& source, const String& destination,
                                       bool overwrite, IProgressListener* listener,
                                       const IURI& sourceURI, const IURI& destinationURI) {
  // The source is open, sharing no writes, before the destination is made: a missing
  // source leaves the destination alone, and a destination that is the source itself
  // cannot be opened for writing.
  HANDLE in = CreateFileW(wideOf(toWCharString(source)), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (in == INVALID_HANDLE_VALUE) throwCopyError(sourceURI, destinationURI, GetLastError());
  CHandleGuard closingIn(in, CloseHandle);
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(in, &information)) {
    throwCopyError(sourceURI, destinationURI, GetLastError());
  }
  const DWORD kept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const String to = toWCharString(destination);
  HANDLE out = CreateFileW(wideOf(to), GENERIC_WRITE, 0, nullptr,
                           overwrite ? CREATE_ALWAYS : CREATE_NEW,
                           (information.dwFileAttributes & kept) | FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (out == INVALID_HANDLE_VALUE) throwCopyError(sourceURI, destinationURI, GetLastError());
  CHandleGuard closingOut(out, CloseHandle);

  const int64_t total = (static_cast<int64_t>(information.nFileSizeHigh) << 32) |
                        information.nFileSizeLow;
  int64_t done = 0;
  std::vector<char> block(kCopyBlockSize);
  bool going;
  try {
    going = listener->onProgress(0, total);
    while (going && !*cancelCopies) {
      DWORD read = 0;
      if (!ReadFile(in, block.data(), kCopyBlockSize, &read, nullptr)) {
        throwCopyError(sourceURI, destinationURI, GetLastError());
      }
      if (read == 0) break;
      DWORD written = 0;
      if (!WriteFile(out, block.data(), read, &written, nullptr)) {
        throwCopyError(sourceURI, destinationURI, GetLastError());
      }
      if (written != read) throwCopyError(sourceURI, destinationURI, ERROR_WRITE_FAULT);
      done += read;
      going = listener->onProgress(done, total);
    }
  } catch (...) {
    // Neither a failed nor a cancelled copy leaves a partial destination behind.
    closingOut.close();
    DeleteFileW(wideOf(to));
    throw;
  }
  if (!going || *cancelCopies) {
    closingOut.close();
    DeleteFileW(wideOf(to));
    return;
  }
  // As CopyFileW: the source's last write time, and its read-only flag once written.
  SetFileTime(out, nullptr, nullptr, &information.ftLastWriteTime);
  closingOut.close();
  if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(wideOf(to), (information.dwFileAttributes & kept) |
                                       FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  }
}

}  // namespace ovra::win32
