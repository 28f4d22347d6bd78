#pragma once

#include <cstddef>
#include <string>

#include "core/object/IBase.h"
#include "core/object/P.h"
#include "text/encodings/CharEncodings.h"
#include "text/IString.h"
#include "text/String.h"

// The library's strings as standard strings, for comparisons and failure messages, and
// standard strings as library strings with their length spelled out (so that U+0000 may
// stand inside).
//
//   EXPECT_EQ(testsupport::wide(uri->toString(text)), L"file:///c:/a");
//   EXPECT_EQ(testsupport::textOf(uri), L"file:///c:/a");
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

// What an object's toString gives (a URI's text, say), in UTF-16.
inline std::wstring textOf(const ovra::IBase& object) {
  ovra::String text;
  return wide(object.toString(text));
}

// The same through a reference; "<null>" for a null one.
template <class T>
std::wstring textOf(const ovra::P<T>& object) {
  return object ? textOf(*object) : L"<null>";
}

// Each UTF-16 unit as one char: exact for ASCII texts, and enough for failure messages.
inline std::string narrow(const std::wstring& units) {
  return std::string(units.begin(), units.end());
}

inline std::string narrow(const wchar_t* units) {
  return narrow(std::wstring(units));
}

inline std::string narrow(const ovra::String& text) {
  return narrow(wide(text));
}

inline std::string narrow(const ovra::IString& text) {
  return narrow(ovra::String(const_cast<ovra::IString*>(&text)));
}

}  // namespace testsupport
