#pragma once

#include "text/String.h"

namespace ovra::win32 {

// A text as the NUL-terminated UTF-16 that Windows calls take, alive as long as the
// object; a null text reads as "".
//
//   CWideText path(uriToNativePath(uri, false));
//   DWORD attributes = GetFileAttributesW(path.get());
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

}  // namespace ovra::win32
