#pragma once

#include "core/object/P.h"
#include "text/CString.h"

namespace ovra {

// A string in the C runtime's current multibyte code page.
//
//   P<IString> s = CCPString::create(bytes, -1, -1, CString::kCopy);
class CCPString : public CString {
public:
  // `byteLength` -1: up to the zero byte, and the string is terminated; `charCount` -1:
  // counted. `mode` is a CString::BufferMode.
  CCPString(const unsigned char* data, int byteLength, int charCount, int mode);
  // Transcodes any string into a new owned, terminated buffer.
  explicit CCPString(const IString& source);

  static P<IString> create(const unsigned char* data, int byteLength, int charCount, int mode);
  static P<IString> create(const IString& source);
};

}  // namespace ovra
