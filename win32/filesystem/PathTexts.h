#pragma once

#include <string>

#include "text/String.h"

namespace ovra::win32 {

// The texts of paths as Windows calls take them, for the file operations of the file
// system and of the system object.
//
//   CWideText path(uriToNativePath(uri, false));
//   DWORD attributes = GetFileAttributesW(path.get());
//   if (endsWithSeparator(path)) ...

// A text as the NUL-terminated UTF-16 that Windows calls take, alive as long as the
// object; a null text reads as "".
class CWideText {
public:
  explicit CWideText(const String& text) : text(toWCharString(text)) {}

  const wchar_t* get() const {
    const void* units = text->data();
    return units ? static_cast<const wchar_t*>(units) : L"";
  }

private:
  String text;
};

// A copy of the text for Windows calls; a null text gives "".
inline std::wstring wideOf(const String& text) {
  const String wide = toWCharString(text);
  if (!wide->data()) return std::wstring();
  return std::wstring(static_cast<const wchar_t*>(wide->data()),
                      static_cast<size_t>(wide->byteLength()) / sizeof(wchar_t));
}

// The units of a text that is in UTF-16 already (toWCharString's), alive as long as the
// text; null for a null text.
inline const wchar_t* wideData(const String& wide) {
  return static_cast<const wchar_t*>(wide->data());
}

// Whether the path ends in "\\" or "/".
inline bool endsWithSeparator(const String& path) {
  const int length = path->length();
  if (length == 0) return false;
  const unsigned int last = path->charAt(length - 1);
  return last == L'\\' || last == L'/';
}

}  // namespace ovra::win32
