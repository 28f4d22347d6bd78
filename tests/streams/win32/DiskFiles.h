#pragma once

#include <windows.h>

#include <string>

#include "core/object/P.h"
#include "streams/IURI.h"
#include "streams/win32/NativePaths.h"
#include "text/String.h"

// Helpers of the disk stream tests: files written and read with Win32 calls of their own,
// so that the streams are checked against the platform and not against themselves, and
// the "file" URI of a Windows path.
namespace disktest {

inline std::wstring wide(const ovra::String& text) {
  ovra::String converted = ovra::toWCharString(text);
  return std::wstring(static_cast<const wchar_t*>(converted->data()),
                      static_cast<size_t>(converted->byteLength()) / sizeof(wchar_t));
}

// The "file" URI of the Windows path, as the path converter makes it.
inline ovra::P<ovra::IURI> uriOf(const std::wstring& path) {
  return ovra::nativePathToURI(ovra::String::copyOf(path.c_str()));
}

inline std::string textOf(const ovra::IURI& uri) {
  ovra::String out;
  const std::wstring units = wide(uri.toString(out));
  return std::string(units.begin(), units.end());
}

// Replaces the file with the bytes; false when Windows refuses.
inline bool writeFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

// The file's bytes, sharing it with every open stream; "<missing>" when it cannot be read.
inline std::string readFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char piece[4096];
  DWORD got = 0;
  while (ReadFile(file, piece, sizeof piece, &got, nullptr) && got > 0) bytes.append(piece, got);
  CloseHandle(file);
  return bytes;
}

inline bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace disktest
