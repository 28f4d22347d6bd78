#include "text/CUTF8String.h"

#include "text/encodings/CharEncodings.h"

namespace ovra {

CUTF8String::CUTF8String(const unsigned char* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength == -1, getUTF8Encoding().get(), mode) {}

CUTF8String::CUTF8String(const IString& source) : CString(source, getUTF8Encoding().get()) {}

P<IString> CUTF8String::create(const unsigned char* data, int byteLength, int charCount, int mode) {
  return P<IString>::adopt(new CUTF8String(data, byteLength, charCount, mode));
}

P<IString> CUTF8String::create(const IString& source) {
  return P<IString>::adopt(new CUTF8String(source));
}

}  // namespace ovra
