#pragma once

#include "core/object/P.h"
#include "text/CString.h"

namespace ovra {

// A string of Latin-1 bytes, one per character.
//
//   P<IString> s = CLatin1String::create("caf\xE9", -1, CString::kBorrow);
class CLatin1String : public CString {
public:
  // `byteLength` -1: up to the zero byte, and the string is terminated; it is also the
  // character count. `mode` is a CString::BufferMode.
  CLatin1String(const char* data, int byteLength, int mode);
  // Transcodes any string into a new owned, terminated buffer.
  explicit CLatin1String(const IString& source);

  static P<IString> create(const char* data, int byteLength, int mode);
  static P<IString> create(const IString& source);
};

}  // namespace ovra
