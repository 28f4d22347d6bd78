#pragma once

#include "core/object/P.h"
#include "text/CString.h"

namespace ovra {

// A string of 32-bit code points, one unit per character. It has no transcoding
// constructor.
//
//   P<IString> s = CUTF32String::create(codePoints, 3, CString::kCopy);
class CUTF32String : public CString {
public:
  // `units` -1: up to the zero unit, and the string is terminated; it is also the
  // character count. `mode` is a CString::BufferMode.
  CUTF32String(const unsigned int* data, int units, int mode);

  static P<IString> create(const unsigned int* data, int units, int mode);
};

}  // namespace ovra
