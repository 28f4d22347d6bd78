#include "win32/filesystem/FolderNames.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/numbers/CMersenneTwisterRandomNumberGenerator.h"
#include "core/registry/Services.h"
#include "streams/uri/CURI.h"
#include "streams/win32/NativePaths.h"
#include "text/CStringFormat.h"
#include "win32/filesystem/PathTexts.h"

namespace ovra::win32 {

namespace {

constexpr int kSiblingNameAttempts = 100;

std::wstring withoutFinalSeparators(std::wstring path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

// The full path as Windows makes it ("/" as "\", dot segments, doubled separators and
// trailing dots resolved); a "\\?\" path is taken as written, as Windows takes it.
// Empty when Windows cannot make one.
std::wstring fullPath(const std::wstring& path) {
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  DWORD length =
      GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  }
  if (length == 0 || length >= buffer.size()) return std::wstring();
  return withoutFinalSeparators(std::wstring(buffer.data(), length));
}

std::wstring upper(std::wstring text) {
  if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

std::wstring lastName(const std::wstring& path) {
  const size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

}  // namespace

P<IURI> asFolderURI(const IURI& uri) {
  if (uri.isFolder() || !uri.hasName()) return uri.clone();
  const String none{String::Null()};
  return P<IURI>::adopt(
      new CURI(uri, CURI(none, uri.getName() + L"/", none, none, none, none, none)));
}

bool isCaseOnlyRename(const String& from, const String& to) {
  const std::wstring source = fullPath(withoutFinalSeparators(wideOf(from)));
  const std::wstring target = fullPath(withoutFinalSeparators(wideOf(to)));
  if (source.empty() || target.empty() || source == target) return false;
  return upper(source) == upper(target) && lastName(source) != lastName(target);
}

bool isCaseOnlyRename(const IURI& from, const IURI& to) {
  if (!from.isScheme(String(L"file")) || !to.isScheme(String(L"file"))) return false;
  return isCaseOnlyRename(uriToNativePath(from, false), uriToNativePath(to, false));
}

bool renameThroughSibling(const String& from, const String& to) {
  const std::wstring source = withoutFinalSeparators(wideOf(from));
  const std::wstring target = withoutFinalSeparators(wideOf(to));
  std::wstring sibling;
  for (int attempt = 0;; ++attempt) {
    CStringFormat name{String("%s.rename-%08X")};
    name.doString(String(source.c_str()));
    name.doInt(getRandomNumberGenerator()->next(), false);
    sibling = wideOf(name.getString());
    if (MoveFileW(source.c_str(), sibling.c_str())) break;
    const DWORD error = GetLastError();
    if (attempt == kSiblingNameAttempts ||
        (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)) {
      return false;
    }
  }
  if (MoveFileW(sibling.c_str(), target.c_str())) return true;
  MoveFileW(sibling.c_str(), source.c_str());
  return false;
}

bool renameThroughSibling(const IURI& from, const IURI& to) {
  return renameThroughSibling(uriToNativePath(from, false), uriToNativePath(to, false));
}

}  // namespace ovra::win32
