#include "win32/filesystem/NestedPaths.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/win32/WindowsVersion.h"
#include "streams/win32/NativePaths.h"
#include "win32/filesystem/PathTexts.h"

namespace ovra::win32 {

namespace {

std::wstring withoutLongPrefix(const std::wstring& path) {
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + path.substr(8);
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path.substr(4);
  return path;
}

// The form that Windows' file functions take for any length.
std::wstring withLongPrefix(const std::wstring& path) {
  if (path.size() < MAX_PATH) return path;
  if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

// How many leading characters name the root: "C:\" or "\\server\share".
size_t rootLength(const std::wstring& path) {
  if (path.compare(0, 2, L"\\\\") == 0) {
    const size_t share = path.find(L'\\', 2);
    if (share == std::wstring::npos) return path.size();
    const size_t end = path.find(L'\\', share + 1);
    return end == std::wstring::npos ? path.size() : end;
  }
  if (path.size() >= 2 && path[1] == L':') return path.size() >= 3 ? 3 : 2;
  return 0;
}

// The path without its last name (a drive root keeps its separator); empty at the root.
std::wstring parentOf(const std::wstring& path) {
  const size_t root = rootLength(path);
  if (path.size() <= root) return std::wstring();
  const size_t cut = path.find_last_of(L'\\');
  if (cut == std::wstring::npos || cut < root) return path.substr(0, root);
  return path.substr(0, cut);
}

// The result of a Windows call that fills a buffer and answers the length it needs.
template <class Call>
std::wstring filled(Call call) {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(length + 1);
  }
  return std::wstring();
}

// The folder as Windows resolves the path: absolute against the current folder, without
// doubled separators, dot segments and the dots and spaces that end a name
// (GetFullPathNameW), and with the long names of the parts that exist
// (GetLongPathNameW), so that an 8.3 name becomes the name it stands for. No final
// separator but a drive root's.
std::wstring resolvedPath(const std::wstring& path) {
  const std::wstring plain = withoutLongPrefix(path);
  std::wstring full = filled([&plain](wchar_t* buffer, DWORD size) {
    return GetFullPathNameW(plain.c_str(), size, buffer, nullptr);
  });
  if (full.empty()) full = plain;
  for (wchar_t& c : full) {
    if (c == L'/') c = L'\\';
  }
  while (full.size() > rootLength(full) && !full.empty() && full.back() == L'\\') full.pop_back();
  // The part that exists gets its long names; the names below it are new ones.
  std::wstring tail;
  for (std::wstring head = full; !head.empty(); head = parentOf(head)) {
    const std::wstring prefixed = withLongPrefix(head);
    const std::wstring longForm = filled([&prefixed](wchar_t* buffer, DWORD size) {
      return GetLongPathNameW(prefixed.c_str(), buffer, size);
    });
    if (!longForm.empty()) {
      std::wstring resolved = withoutLongPrefix(longForm);
      if (!tail.empty() && !resolved.empty() && resolved.back() == L'\\') resolved.pop_back();
      return resolved + tail;
    }
    const std::wstring parent = parentOf(head);
    if (parent.empty()) break;
    tail = head.substr(parent.back() == L'\\' ? parent.size() - 1 : parent.size()) + tail;
  }
  return full;
}

// A resolved path in capitals: Windows compares names without regard to case.
std::wstring comparable(std::wstring path) {
  if (!path.empty()) CharUpperBuffW(&path[0], static_cast<DWORD>(path.size()));
  return path;
}

bool isInside(const std::wstring& inner, const std::wstring& outer) {
  if (inner.size() <= outer.size() || inner.compare(0, outer.size(), outer) != 0) return false;
  return inner[outer.size()] == L'\\' || (!outer.empty() && outer.back() == L'\\');
}

// The file or folder itself: its volume and its index there.
struct Identity {
  DWORD volume;
  DWORD high;
  DWORD low;
  bool operator==(const Identity& other) const {
    return volume == other.volume && high == other.high && low == other.low;
  }
};

// False when the object cannot be opened (missing, or no access).
bool identityOf(const std::wstring& path, Identity& identity) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (isWindowsNT() ? FILE_SHARE_DELETE : 0);
  // Opening asks for no access; a folder opens only with backup semantics.
  HANDLE handle = CreateFileW(withLongPrefix(path).c_str(), 0, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(handle, &information) != FALSE;
  CloseHandle(handle);
  if (!known) return false;
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
              information.nFileIndexLow};
  return true;
}

// Whether the object at `path`, or one of its ancestors, is `folder` itself: this finds
// the folder also where a link or another name for a share leads into it.
bool isAtOrUnder(const std::wstring& path, const Identity& folder) {
  for (std::wstring level = path; !level.empty(); level = parentOf(level)) {
    Identity identity;
    if (identityOf(level, identity) && identity == folder) return true;
  }
  return false;
}

}  // namespace

bool arePathsNested(const String& first, const String& second) {
  const std::wstring a = resolvedPath(wideOf(first));
  const std::wstring b = resolvedPath(wideOf(second));
  const std::wstring upperA = comparable(a);
  const std::wstring upperB = comparable(b);
  if (upperA == upperB || isInside(upperA, upperB) || isInside(upperB, upperA)) return true;
  Identity identity;
  if (identityOf(a, identity) && isAtOrUnder(b, identity)) return true;
  return identityOf(b, identity) && isAtOrUnder(a, identity);
}

bool areURIsNested(const IURI& first, const IURI& second) {
  if (first.isScheme(String(L"file")) && second.isScheme(String(L"file"))) {
    return arePathsNested(uriToNativePath(first, false), uriToNativePath(second, false));
  }
  return first.contains(second) || second.contains(first);
}

}  // namespace ovra::win32
