#include "streams/win32/CDiskIOStream.h"

#include <windows.h>

#include "core/errors/CEndOfStreamError.h"
#include "core/errors/CFileAccessDeniedError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/errors/CInvalidArgError.h"
#include "core/errors/CStreamClosedError.h"
#include "core/errors/CURITypeNotSupportedError.h"
#include "core/object/Cast.h"
#include "core/sync/CMutexLock.h"
#include "core/sync/Mutex.h"
#include "core/win32/TScopedHandle.h"
#include "core/win32/Win32Error.h"
#include "core/win32/WindowsVersion.h"
#include "streams/win32/NativePaths.h"
#include "text/String.h"

namespace ovra::win32 {

namespace {

// The open parameters' error names no method, object or argument.
[[noreturn]] void throwBadOpenParameter() {
  throw CInvalidArgError(String(""), String(""), nullptr, nullptr);
}

[[noreturn]] void throwNegativeCount(const IBase* stream, const char* method) {
  throw CInvalidArgError(String("negative byte count"), String(method), stream, nullptr);
}

[[noreturn]] void throwLastError() {
  throwError(GetLastError(), String(String::Null()), nullptr);
}

DWORD shareBits(int32_t share) {
  switch (share) {
    case CDiskIOStream::kShareNone: return 0;
    case CDiskIOStream::kShareRead: return FILE_SHARE_READ;
    case CDiskIOStream::kShareReadWrite:
      // The Windows 9x line knows no FILE_SHARE_DELETE.
      return FILE_SHARE_READ | FILE_SHARE_WRITE |
             (isWindowsVersionAtLeast(5, 0, kNever, kNever) ? FILE_SHARE_DELETE : 0);
    default: throwBadOpenParameter();
  }
}

DWORD creationDisposition(int32_t creation) {
  switch (creation) {
    case CDiskIOStream::kOpenExisting: return OPEN_EXISTING;
    case CDiskIOStream::kCreateAlways: return CREATE_ALWAYS;
    case CDiskIOStream::kOpenAlways: return OPEN_ALWAYS;
    default: throwBadOpenParameter();
  }
}

DWORD accessBits(int32_t access) {
  DWORD bits = 0;
  if (access & CDiskIOStream::kRead) bits |= GENERIC_READ;
  if (access & CDiskIOStream::kWrite) bits |= GENERIC_WRITE;
  return bits;
}

}  // namespace

CDiskIOStream::CDiskIOStream(const IURI& uri, int32_t share, int32_t creation, int32_t access,
                             bool deleteOnClose)
    : handle(INVALID_HANDLE_VALUE), uri(uri.clone()) {
  if (!(uri.isScheme(String(L"file")) || !uri.hasScheme()) || !uri.hasPath()) {
    throw CFileNotFoundError(uri);
  }
  const DWORD shareMode = shareBits(share);
  const DWORD disposition = creationDisposition(creation);
  const DWORD desiredAccess = accessBits(access);
  const String path = toWCharString(uriToNativePath(uri, true));
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (deleteOnClose ? FILE_FLAG_DELETE_ON_CLOSE : 0);

  win32::CKernelHandle file(CreateFileW(static_cast<const wchar_t*>(path->data()), desiredAccess,
                                        shareMode, nullptr, disposition, flags, nullptr));
  if (!file) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      throw CFileNotFoundError(uri);
    }
    if (code == ERROR_ACCESS_DENIED) throw CFileAccessDeniedError(uri);
    throwError(code, String(String::Null()), nullptr);
  }
  // A pipe or a device would block a read until someone else writes, or never answer;
  // such a handle goes again at once (opening one does not block).
  if (GetFileType(file.get()) != FILE_TYPE_DISK) throw CURITypeNotSupportedError(&uri);
  initMutex(mutex);
  handle = file.release();
}

CDiskIOStream::~CDiskIOStream() {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

P<CDiskIOStream> CDiskIOStream::create(const IURI& uri, int32_t share, int32_t creation,
                                       int32_t access, bool deleteOnClose) {
  return P<CDiskIOStream>::adopt(new CDiskIOStream(uri, share, creation, access, deleteOnClose));
}

int64_t CDiskIOStream::getPosition() const {
  CMutexLock lock(mutex);
  throwIfClosed();
  return movePointer(0, FILE_CURRENT);
}

int64_t CDiskIOStream::getSize() const {
  CMutexLock lock(mutex);
  throwIfClosed();
  SetLastError(0);
  DWORD high = 0;
  const DWORD low = GetFileSize(handle, &high);
  // 0xFFFFFFFF is also the low part of a valid size; only the last error tells.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) throwLastError();
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}

bool CDiskIOStream::isClosed() const {
  return handle == INVALID_HANDLE_VALUE;
}

void CDiskIOStream::close() {
  CMutexLock lock(mutex);
  if (handle == INVALID_HANDLE_VALUE) return;
  CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

P<IURI> CDiskIOStream::getURI() const {
  return uri;
}

int32_t CDiskIOStream::read(void* data, int32_t count) {
  if (count < 0) throwNegativeCount(this, "CDiskIOStream::read");
  if (readLax(data, count) != count) throw CEndOfStreamError();
  return count;
}

int32_t CDiskIOStream::readLax(void* data, int32_t count) {
  CMutexLock lock(mutex);
  throwIfClosed();
  // ReadFile takes the count unsigned: a negative one would be a huge buffer.
  if (count <= 0) return 0;
  DWORD got = 0;
  if (!ReadFile(handle, data, static_cast<DWORD>(count), &got, nullptr)) throwLastError();
  return static_cast<int32_t>(got);
}

int32_t CDiskIOStream::readSome(void* data, int32_t count) {
  return readLax(data, count);
}

int32_t CDiskIOStream::skip(int32_t count) {
  seekFromCurrent(count);
  return count;
}

int32_t CDiskIOStream::skipLax(int32_t count) {
  CMutexLock lock(mutex);
  const int64_t size = getSize();
  const int64_t position = getPosition();
  // At or past the end (positions past it are allowed) there is nothing to pass over,
  // and a count that is not positive must not turn into a seek backwards.
  const int64_t left = position < size ? size - position : 0;
  int32_t passed = count > 0 ? count : 0;
  if (passed > left) passed = static_cast<int32_t>(left);
  seekFromCurrent(passed);
  return passed;
}

int32_t CDiskIOStream::skipSome(int32_t count) {
  return skipLax(count);
}

bool CDiskIOStream::isEOF() const {
  return getPosition() >= getSize();
}

void CDiskIOStream::write(const void* data, int32_t count) {
  CMutexLock lock(mutex);
  throwIfClosed();
  // WriteFile takes the count unsigned: a negative one would write whatever follows data.
  if (count < 0) throwNegativeCount(this, "CDiskIOStream::write");
  DWORD written = 0;
  if (!WriteFile(handle, data, static_cast<DWORD>(count), &written, nullptr)) throwLastError();
  // A write that stopped early reports success with the smaller count (a file-size limit,
  // a full disk); the caller must not take the rest as written.
  if (written != static_cast<DWORD>(count)) {
    throwError(ERROR_WRITE_FAULT, String(String::Null()), nullptr);
  }
}

int32_t CDiskIOStream::writeLax(const void* data, int32_t count) {
  write(data, count);
  return count;
}

void CDiskIOStream::flush() {
  CMutexLock lock(mutex);
  throwIfClosed();
  if (!FlushFileBuffers(handle)) throwLastError();
}

P<IStreamMarker> CDiskIOStream::createMarker() {
  return P<IStreamMarker>::adopt(new CMarker(getPosition()));
}

void CDiskIOStream::resetToMarker(IStreamMarker* marker) {
  if (!marker) {
    throw CInvalidArgError(String("the marker is null"), String("CDiskIOStream::resetToMarker"),
                           this, nullptr);
  }
  seekFromStart(castChecked<IMarker>(marker)->getPosition());
}

void CDiskIOStream::seekFromStart(int64_t position) {
  CMutexLock lock(mutex);
  throwIfClosed();
  movePointer(position, FILE_BEGIN);
}

void CDiskIOStream::seekFromEnd(int64_t offset) {
  CMutexLock lock(mutex);
  throwIfClosed();
  movePointer(offset, FILE_END);
}

void CDiskIOStream::seekFromCurrent(int64_t offset) {
  CMutexLock lock(mutex);
  throwIfClosed();
  movePointer(offset, FILE_CURRENT);
}

void CDiskIOStream::throwIfClosed() const {
  if (handle == INVALID_HANDLE_VALUE) throw CStreamClosedError();
}

int64_t CDiskIOStream::movePointer(int64_t distance, uint32_t method) const {
  SetLastError(0);
  LONG high = static_cast<LONG>(static_cast<uint64_t>(distance) >> 32);
  const DWORD low =
      SetFilePointer(handle, static_cast<LONG>(static_cast<uint32_t>(distance)), &high, method);
  // 0xFFFFFFFF is also the low part of a valid position; only the last error tells.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) throwLastError();
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<DWORD>(high)) << 32) | low);
}

}  // namespace ovra::win32
