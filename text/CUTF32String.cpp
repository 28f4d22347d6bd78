#include "text/CUTF32String.h"

#include "text/encodings/CharEncodings.h"

namespace ovra {

CUTF32String::CUTF32String(const unsigned int* data, int units, int mode)
    : CString(data, units == -1 ? -1 : units * 4, units, units == -1, getUTF32Encoding().get(),
              mode) {}

P<IString> CUTF32String::create(const unsigned int* data, int units, int mode) {
  return P<IString>::adopt(new CUTF32String(data, units, mode));
}

}  // namespace ovra
