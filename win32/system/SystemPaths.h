#pragma once

#include "text/String.h"

namespace ovra::win32 {

// The path texts that the system object's topic files share (its files and its folders).
//
//   nativePathToURI(withSeparator(path, L'\\'));

// The path with a separator at its end, unless it ends in "/" or "\\" already.
inline String withSeparator(const String& path, wchar_t separator) {
  const unsigned int last = path->length() > 0 ? path->charAt(path->length() - 1) : 0;
  if (last == L'/' || last == L'\\') return path;
  const wchar_t text[] = {separator, L'\0'};
  return path + String::copyOf(text);
}

}  // namespace ovra::win32
