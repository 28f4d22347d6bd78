#pragma once

#include "core/object/P.h"
#include "text/CString.h"

namespace ovra {

// A string of UTF-16 units (the platform's wchar_t).
//
//   P<IString> s = CWCharString::create(L"text", -1, -1, CString::kBorrow);
class CWCharString : public CString {
public:
  // `byteLength` -1: up to the zero unit, and the string is terminated; `charCount` -1:
  // counted. `mode` is a CString::BufferMode.
  CWCharString(const wchar_t* data, int byteLength, int charCount, int mode);
  // Transcodes any string into a new owned, terminated buffer.
  explicit CWCharString(const IString& source);

  static P<IString> create(const wchar_t* data, int byteLength, int charCount, int mode);
  static P<IString> create(const IString& source);
};

}  // namespace ovra
