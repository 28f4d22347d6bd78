#pragma once

#include <cstddef>
#include <string>

#include "text/encodings/CharEncodings.h"
#include "text/String.h"

// The library's strings as standard strings, for comparisons and failure messages, and
// standard strings as library strings with their length spelled out (so that U+0000 may
// stand inside).
//
//   EXPECT_EQ(testsupport::wide(uri->toString(text)), L"file:///c:/a");
namespace testsupport {

inline std::wstring wide(const ovra::String& text) {
  ovra::String utf16 = ovra::toWCharString(text);
  return std::wstring(static_cast<const wchar_t*>(utf16->data()),
                      static_cast<size_t>(utf16->byteLength()) / sizeof(wchar_t));
}

inline std::string utf8(const ovra::String& text) {
  ovra::String converted = ovra::toUTF8String(text);
  return std::string(static_cast<const char*>(converted->data()),
                     static_cast<size_t>(converted->byteLength()));
}

inline ovra::String stringOf(const std::wstring& units) {
  return ovra::String::copyOf(units.data(), static_cast<int>(units.size()));
}

}  // namespace testsupport
