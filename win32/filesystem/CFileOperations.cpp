#include "win32/filesystem/CFileOperations.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "core/errors/CError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CMethodNotImplementedError.h"
#include "core/errors/localize.h"
#include "core/win32/TScopedHandle.h"
#include "core/win32/Win32Error.h"
#include "core/win32/WindowsVersion.h"
#include "streams/win32/FileReplacement.h"
#include "text/CStringFormat.h"
#include "win32/filesystem/CopyErrors.h"
#include "win32/filesystem/IProgressListener.h"
#include "win32/filesystem/PathTexts.h"

namespace ovra::win32 {

namespace {

constexpr DWORD kCopyBlockSize = 65536;
// FOF_SILENT, FOF_NOCONFIRMATION, FOF_ALLOWUNDO, FOF_NOERRORUI.
constexpr FILEOP_FLAGS kRecycleFlags = 0x454;

String textOf(const IURI& uri) {
  String text;
  return uri.toString(text);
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

[[noreturn]] void throwPathError(const char* key, const char* defaultText, const char* placeholder,
                                 const String& path, const String& message) {
  const String text = localize(String(key), String(defaultText))
                          .replaceAll(String(placeholder), path)
                          .replaceAll(String("%MSG%"), message);
  throw CError(text, String(String::Null()));
}

[[noreturn]] void throwCreateError(const IURI& uri, DWORD error) {
  throwPathError("ovra.CFileSystem.CreateFolderFailed",
                 "Error creating the folder '%DIR%' (%MSG%).", "%DIR%", textOf(uri),
                 getErrorText(error));
}

// What the progress routine of a copy works with.
struct CopyProgress {
  IProgressListener* listener;
  // What the listener threw: it must not unwind through Windows's copy, so the routine
  // stops the copy and the exception passes once the copy has returned.
  std::exception_ptr failure;
};

DWORD CALLBACK copyProgressRoutine(LARGE_INTEGER totalSize, LARGE_INTEGER transferred,
                                   LARGE_INTEGER /*streamSize*/,
                                   LARGE_INTEGER /*streamTransferred*/, DWORD /*stream*/,
                                   DWORD /*reason*/, HANDLE /*source*/, HANDLE /*destination*/,
                                   LPVOID data) {
  CopyProgress* progress = static_cast<CopyProgress*>(data);
  try {
    return progress->listener->onProgress(transferred.QuadPart, totalSize.QuadPart)
               ? PROGRESS_CONTINUE
               : PROGRESS_CANCEL;
  } catch (...) {
    progress->failure = std::current_exception();
    return PROGRESS_CANCEL;
  }
}

// The probe's routine: notes that it was called and stops the copy.
DWORD CALLBACK stopAtOnce(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD,
                          HANDLE, HANDLE, LPVOID data) {
  *static_cast<bool*>(data) = true;
  return PROGRESS_CANCEL;
}

// Deletes a file of the copy's own, read-only or not, on the way out of a failure.
void removeQuietly(const String& path) {
  const String wide = toWCharString(path);
  SetFileAttributesW(wideData(wide), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(wideData(wide));
}

constexpr int kNotAsked = 0;
constexpr int kDriven = 1;
constexpr int kNotDriven = 2;

}  // namespace

CFileOperations::CFileOperations(P<IPathes> pathConverter, BOOL* cancelCopies)
    : pathConverter(pathConverter), cancelCopies(cancelCopies), progressDriven(kNotAsked) {}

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
  const P<IProgressListener> held(listener);
  if (!overwrite) {
    copyToNewFile(from, to, listener, source, destination);
    return;
  }
  // The source stays open, sharing no writes, until the copy is in place: it cannot
  // change meanwhile, and a destination that is the source itself cannot be written.
  const CKernelHandle in(CreateFileW(wideData(toWCharString(from)), GENERIC_READ, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
  if (!in) throwCopyError(source, destination, GetLastError());
  // A destination that Windows's own copy could not overwrite (read-only, held open, the
  // source itself) is refused before anything is copied.
  const String toWide = toWCharString(to);
  const DWORD attributes = GetFileAttributesW(wideData(toWide));
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    throwCopyError(source, destination, ERROR_ACCESS_DENIED);
  }
  HANDLE old = CreateFileW(wideData(toWide), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  const DWORD oldError = old == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  if (old != INVALID_HANDLE_VALUE) CloseHandle(old);
  if (oldError != ERROR_SUCCESS && oldError != ERROR_FILE_NOT_FOUND) {
    throwCopyError(source, destination, oldError);
  }
  const P<IURI> sibling = temporarySiblingOf(destination);
  const String part = pathConverter->uriToNativePath(*sibling, false);
  try {
    if (copyToNewFile(from, part, listener, source, destination)) {
      replaceFile(destination, *sibling);
      return;
    }
  } catch (...) {
    removeQuietly(part);
    throw;
  }
  // A stopped copy deletes its part itself; the sibling is this copy's own in any case.
  removeQuietly(part);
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
    const DWORD attributes = GetFileAttributesW(wideData(toWCharString(path + L"\\")));
    if (attributes == INVALID_FILE_ATTRIBUTES) throwCreateError(uri, ERROR_PATH_NOT_FOUND);
    return true;
  }
  // Every ancestor first; those that exist, drives and shares fail harmlessly.
  for (int i = 0; i < path->length(); ++i) {
    if (isSeparator(path->charAt(i))) {
      CreateDirectoryW(wideData(toWCharString(path.substring(0, i))), nullptr);
    }
  }
  if (CreateDirectoryW(wideData(toWCharString(path)), nullptr)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS && !failIfExists) return false;
  throwCreateError(uri, error);
}

bool CFileOperations::deleteFilePath(const String& path) {
  const String wide = toWCharString(path);
  const DWORD attributes = GetFileAttributesW(wideData(wide));
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    SetFileAttributesW(wideData(wide), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (DeleteFileW(wideData(wide))) return true;
  const DWORD error = GetLastError();
  if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(wideData(wide), attributes);
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  throwPathError("ovra.CFileSystem.DeleteFileFailed", "Error deleting the file '%FILE%' (%MSG%).",
                 "%FILE%", path, getErrorText(error));
}

bool CFileOperations::deleteFolderPath(const String& path) {
  if (RemoveDirectoryW(wideData(toWCharString(path)))) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  throwPathError("ovra.CFileSystem.DeleteFolderFailed",
                 "Error deleting the folder '%FOLDER%' (%MSG%).", "%FOLDER%", path,
                 getErrorText(error));
}

bool CFileOperations::deleteFolderTreePath(const String& folderPath) {
  return deleteTree(folderPath, false);
}

bool CFileOperations::deleteFolderTreeLeniently(const String& folderPath) noexcept {
  try {
    return deleteTree(folderPath, true);
  } catch (...) {
    // Only memory could run out here: what is left stays.
    return false;
  }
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
    std::wstring names(wideData(toWCharString(path)));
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
  if (GetFileAttributesW(wideData(toWCharString(path))) == INVALID_FILE_ATTRIBUTES) return false;
  CStringFormat message{String("shell error %d")};
  message.doInt(result, true);
  throwPathError("ovra.CFileSystem.shellDeleteUndoable",
                 "Error deleting the file '%FILE%' (%MSG%).", "%FILE%",
                 pathConverter->uriToNativePath(uri, true), message.getString());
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
    throw CInvalidArgError(String("a path with wildcards: '") + path + "'", String(method), nullptr,
                           nullptr);
  }
  return path;
}

BOOL CFileOperations::copyFileEx(const wchar_t* source, const wchar_t* destination,
                                 LPPROGRESS_ROUTINE progress, void* data, BOOL* cancel,
                                 DWORD flags) {
  return CopyFileExW(source, destination, progress, data, cancel, flags);
}

bool CFileOperations::copyToNewFile(const String& source, const String& destination,
                                    IProgressListener* listener, const IURI& sourceURI,
                                    const IURI& destinationURI) {
  if (!listener) {
    if (!CopyFileW(wideData(toWCharString(source)), wideData(toWCharString(destination)), TRUE)) {
      throwCopyError(sourceURI, destinationURI, GetLastError());
    }
    return true;
  }
  if (copyFileExDrivesProgress()) {
    return copyWithProgressRoutine(source, destination, listener, sourceURI, destinationURI);
  }
  return copyInBlocks(source, destination, listener, sourceURI, destinationURI);
}

bool CFileOperations::copyWithProgressRoutine(const String& source, const String& destination,
                                              IProgressListener* listener, const IURI& sourceURI,
                                              const IURI& destinationURI) {
  CopyProgress progress{listener, nullptr};
  // The destination is new: Windows deletes it itself when the copy stops or fails.
  if (copyFileEx(wideData(toWCharString(source)), wideData(toWCharString(destination)),
                 copyProgressRoutine, &progress, cancelCopies,
                 COPY_FILE_ALLOW_DECRYPTED_DESTINATION | COPY_FILE_FAIL_IF_EXISTS)) {
    return true;
  }
  const DWORD error = GetLastError();
  if (progress.failure) std::rethrow_exception(progress.failure);
  if (error == ERROR_REQUEST_ABORTED) return false;
  throwCopyError(sourceURI, destinationURI, error);
}

bool CFileOperations::copyInBlocks(const String& source, const String& destination,
                                   IProgressListener* listener, const IURI& sourceURI,
                                   const IURI& destinationURI) {
  // The source is open, sharing no writes, before the destination is made: a missing
  // source leaves the destination alone.
  const CKernelHandle in(CreateFileW(wideData(toWCharString(source)), GENERIC_READ, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in) throwCopyError(sourceURI, destinationURI, GetLastError());
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(in.get(), &information)) {
    throwCopyError(sourceURI, destinationURI, GetLastError());
  }
  const DWORD kept = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const String to = toWCharString(destination);
  CKernelHandle out(CreateFileW(wideData(to), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                (information.dwFileAttributes & kept) | FILE_ATTRIBUTE_ARCHIVE,
                                nullptr));
  if (!out) throwCopyError(sourceURI, destinationURI, GetLastError());

  const int64_t total =
      (static_cast<int64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  int64_t done = 0;
  std::vector<char> block(kCopyBlockSize);
  bool going;
  try {
    going = listener->onProgress(0, total);
    while (going && !*cancelCopies) {
      DWORD read = 0;
      if (!ReadFile(in.get(), block.data(), kCopyBlockSize, &read, nullptr)) {
        throwCopyError(sourceURI, destinationURI, GetLastError());
      }
      if (read == 0) break;
      DWORD written = 0;
      if (!WriteFile(out.get(), block.data(), read, &written, nullptr)) {
        throwCopyError(sourceURI, destinationURI, GetLastError());
      }
      if (written != read) throwCopyError(sourceURI, destinationURI, ERROR_WRITE_FAULT);
      done += read;
      going = listener->onProgress(done, total);
    }
  } catch (...) {
    // The file is the copy's own: neither a failed nor a stopped copy leaves it behind.
    out.reset();
    DeleteFileW(wideData(to));
    throw;
  }
  if (!going || *cancelCopies) {
    out.reset();
    DeleteFileW(wideData(to));
    return false;
  }
  // As CopyFileW: the source's last write time, and its read-only flag once written.
  SetFileTime(out.get(), nullptr, nullptr, &information.ftLastWriteTime);
  out.reset();
  if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(wideData(to), (information.dwFileAttributes & kept) |
                                         FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  }
  return true;
}

bool CFileOperations::copyFileExDrivesProgress() {
  int known = progressDriven.load();
  if (known == kNotAsked) {
    known = probeCopyFileEx() ? kDriven : kNotDriven;
    progressDriven.store(known);
  }
  return known == kDriven;
}

bool CFileOperations::probeCopyFileEx() {
  // Windows calls the routine before it copies anything and, told to stop, fails with
  // ERROR_REQUEST_ABORTED; a system that never calls it, or copies all the same, does
  // not drive it. Where no probe can be made the system is taken at its word.
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return true;
  wchar_t source[MAX_PATH];
  wchar_t destination[MAX_PATH];
  if (!GetTempFileNameW(folder, L"cpy", 0, source)) return true;
  if (!GetTempFileNameW(folder, L"cpy", 0, destination)) {
    DeleteFileW(source);
    return true;
  }
  DeleteFileW(destination);
  HANDLE file = CreateFileW(source, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr);
  DWORD written = 0;
  const bool made =
      file != INVALID_HANDLE_VALUE && WriteFile(file, "x", 1, &written, nullptr) && written == 1;
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  bool called = false;
  const bool copied = made && copyFileEx(source, destination, stopAtOnce, &called, nullptr,
                                         COPY_FILE_FAIL_IF_EXISTS) != FALSE;
  const DWORD error = GetLastError();
  DeleteFileW(source);
  DeleteFileW(destination);
  if (!made) return true;
  return called && !copied && error == ERROR_REQUEST_ABORTED;
}

bool CFileOperations::deleteTree(const String& folderPath, bool lenient) {
  const String path = endsWithSeparator(folderPath) ? folderPath : folderPath + L"\\";
  // A failure ends a strict walk and reaches the caller; a lenient one goes on past it.
  const auto attempt = [lenient](auto remove) {
    if (!lenient) {
      remove();
      return;
    }
    try {
      remove();
    } catch (const CError&) {
      // What cannot go stays; the rest goes.
    }
  };
  const auto result = [lenient, &path](bool removed) {
    return lenient ? GetFileAttributesW(wideData(toWCharString(path))) == INVALID_FILE_ATTRIBUTES
                   : removed;
  };
  // A folder that is itself a link goes alone: its target is not part of the tree.
  const DWORD attributes = GetFileAttributesW(wideData(toWCharString(path)));
  bool removed = false;
  if (attributes != INVALID_FILE_ATTRIBUTES && isLink(path, attributes)) {
    attempt([&] { removed = removeLink(path, true); });
    return result(removed);
  }
  WIN32_FIND_DATAW entry;
  const CFindHandle search(FindFirstFileW(wideData(toWCharString(path + L"*")), &entry));
  if (search) {
    do {
      const String name = String::copyOf(entry.cFileName);
      const String child = path + name;
      if (isLink(child, entry.dwFileAttributes)) {
        const bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        attempt([&] { removeLink(child, folder); });
      } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (name != String(L".") && name != String(L"..")) {
          attempt([&] { deleteTree(child + L"\\", lenient); });
        }
      } else {
        attempt([&] { deleteFile(*pathConverter->nativePathToURI(child), false); });
      }
    } while (FindNextFileW(search.get(), &entry));
  }
  attempt([&] { removed = deleteFolderPath(path); });
  return result(removed);
}

}  // namespace ovra::win32
