#include "win32/filesystem/NestedPaths.h"

#include <windows.h>

#include <string>

#include "streams/win32/NativePaths.h"

namespace ovra::win32 {

namespace {

// A path as Windows compares it: without the long-path prefix and a final separator,
// in capitals.
std::wstring comparablePath(const String& path) {
  const String wide = toWCharString(path);
  std::wstring text(static_cast<const wchar_t*>(wide->data()),
                    static_cast<size_t>(wide->byteLength()) / sizeof(wchar_t));
  if (text.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    text = L"\\\\" + text.substr(8);
  } else if (text.compare(0, 4, L"\\\\?\\") == 0) {
    text = text.substr(4);
  }
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
  }
  while (!text.empty() && text.back() == L'\\') text.pop_back();
  if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
  return text;
}

bool isInside(const std::wstring& inner, const std::wstring& outer) {
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
         inner[outer.size()] == L'\\';
}

}  // namespace

bool arePathsNested(const String& first, const String& second) {
  const std::wstring a = comparablePath(first);
  const std::wstring b = comparablePath(second);
  return a == b || isInside(a, b) || isInside(b, a);
}

bool areURIsNested(const IURI& first, const IURI& second) {
  if (first.isScheme(String(L"file")) && second.isScheme(String(L"file"))) {
    return arePathsNested(uriToNativePath(first, false), uriToNativePath(second, false));
  }
  return first.contains(second) || second.contains(first);
}

}  // namespace ovra::win32
