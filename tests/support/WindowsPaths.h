#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Where Windows takes a path, for checking the library's own idea of it: GetFullPathNameW
// applies the separators, the dot segments and the trimming that every file function
// applies before it opens anything.
//
//   EXPECT_TRUE(testsupport::liesUnder(L"C:\\t\\a\\..\\b", L"C:\\t"));
namespace testsupport {

// The full path that Windows makes of `path`; empty when it makes none.
inline std::wstring windowsFullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::wstring();
  std::vector<wchar_t> buffer(needed);
  const DWORD length = GetFullPathNameW(path.c_str(), needed, buffer.data(), nullptr);
  return length == 0 || length >= needed ? std::wstring() : std::wstring(buffer.data(), length);
}

// Whether Windows takes `path` to `folder` (a full path without a trailing separator) or
// below it.
inline bool liesUnder(const std::wstring& path, const std::wstring& folder) {
  const std::wstring full = windowsFullPath(path) + L"\\";
  const std::wstring root = folder + L"\\";
  return full.compare(0, root.size(), root) == 0;
}

// Whether the full path of `path` still holds a ".." segment. Windows leaves one where
// trimming made it (a trailing dot goes from "..."), and no file function opens such a
// path: it names no place, inside or outside a folder.
inline bool namesNoPlace(const std::wstring& path) {
  const std::wstring full = windowsFullPath(path) + L"\\";
  return full.find(L"\\..\\") != std::wstring::npos;
}

}  // namespace testsupport
