#pragma once

#include "core/object/P.h"
#include "text/CString.h"

namespace ovra {

// A string of UTF-8 bytes.
//
//   P<IString> s = CUTF8String::create(bytes, 5, -1, CString::kCopy);
class CUTF8String : public CString {
public:
  // `byteLength` -1: up to the zero byte, and the string is terminated; `charCount` -1:
  // counted. `mode` is a CString::BufferMode.
  CUTF8String(const unsigned char* data, int byteLength, int charCount, int mode);
  // Transcodes any string into a new owned, terminated buffer.
  explicit CUTF8String(const IString& source);

  static P<IString> create(const unsigned char* data, int byteLength, int charCount, int mode);
  static P<IString> create(const IString& source);
};

}  // namespace ovra
