#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "core/object/P.h"
#include "text/CString.h"
#include "text/encodings/CharEncodings.h"
#include "text/IString.h"

// Positions print as (charIndex,byteOffset) in failure messages. GoogleTest finds a
// printer by argument-dependent lookup, so this one stays in the library's namespace.
namespace ovra {
inline void PrintTo(const IString::Position& p, std::ostream* out) {
  *out << "(" << p.charIndex << "," << p.byteOffset << ")";
}
}  // namespace ovra

// Helpers of the string tests: strings in every encoding made from code points, the code
// points read back, and each kind of text argument made from the same code points.
//
//   P<IString> s = make(ovra::kUTF16EncodingId, U"Stra\u00DFe");
//   EXPECT_EQ(codePoints(*s), U"Stra\u00DFe");
namespace testsupport {

using ovra::IString;
using ovra::P;
using Position = IString::Position;

struct Encoding {
  const char* name;
  unsigned int id;
};

inline const std::vector<Encoding>& allEncodings() {
  static const std::vector<Encoding> encodings = {{"UTF-8", ovra::kUTF8EncodingId},
                                                  {"UTF-16", ovra::kUTF16EncodingId},
                                                  {"UTF-32", ovra::kUTF32EncodingId},
                                                  {"code page", ovra::kCPEncodingId},
                                                  {"Latin-1", ovra::kLatin1EncodingId}};
  return encodings;
}

// The encodings that hold every code point.
inline const std::vector<Encoding>& unicodeEncodings() {
  static const std::vector<Encoding> encodings(allEncodings().begin(), allEncodings().begin() + 3);
  return encodings;
}

inline ovra::ICharEncoding* encodingOf(unsigned int id) {
  switch (id) {
    case ovra::kUTF8EncodingId: return ovra::getUTF8Encoding().get();
    case ovra::kUTF16EncodingId: return ovra::getUTF16Encoding().get();
    case ovra::kUTF32EncodingId: return ovra::getUTF32Encoding().get();
    case ovra::kCPEncodingId: return ovra::getCPEncoding().get();
    default: return ovra::getLatin1Encoding().get();
  }
}

// A string of the code points in the encoding `id`.
inline P<IString> make(unsigned int id, const std::u32string& text) {
  std::vector<unsigned int> units(text.begin(), text.end());
  P<IString> utf32 = ovra::CString::create(units.data(), static_cast<int>(units.size() * 4),
                                           static_cast<int>(units.size()), false,
                                           ovra::getUTF32Encoding().get(), ovra::CString::kCopy);
  return ovra::CString::create(*utf32, encodingOf(id));
}

inline std::u32string codePoints(const IString& s) {
  std::u32string out;
  Position p;
  for (int i = 0; i < s.length(); ++i) out += static_cast<char32_t>(s.nextChar(p));
  return out;
}

// UTF-16 and Latin-1 forms of code points for the pointer argument kinds.
inline std::wstring utf16(const std::u32string& text) {
  std::wstring out;
  for (char32_t c : text) {
    if (c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}
inline bool isLatin1(const std::u32string& text) {
  for (char32_t c : text)
    if (c > 0xFF) return false;
  return true;
}
inline std::string latin1(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) out += static_cast<char>(c);
  return out;
}

// Whether every code point of `text` can be held by the encoding `id` under test.
inline bool holds(unsigned int id, const std::u32string& text) {
  return (id != ovra::kCPEncodingId && id != ovra::kLatin1EncodingId) || isLatin1(text);
}

// Readable code points for failure messages.
inline std::string show(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buffer[16];
      snprintf(buffer, sizeof(buffer), "<U+%04X>", static_cast<unsigned int>(c));
      out += buffer;
    }
  }
  return "\"" + out + "\"";
}

// Runs `check(kindName, arg)` with the text as each argument kind that can carry it: a
// UTF-16 pointer, a Latin-1 pointer (Latin-1 texts only) and strings in UTF-8 and UTF-16.
template <class F>
void forEachTextKind(const std::u32string& text, F&& check) {
  std::wstring w = utf16(text);
  check("const wchar_t*", w.c_str());
  if (isLatin1(text)) {
    std::string c = latin1(text);
    check("const char*", c.c_str());
  }
  P<IString> s8 = make(ovra::kUTF8EncodingId, text);
  check("UTF-8 IString", static_cast<const IString&>(*s8));
  P<IString> s16 = make(ovra::kUTF16EncodingId, text);
  check("UTF-16 IString", static_cast<const IString&>(*s16));
}

}  // namespace testsupport
