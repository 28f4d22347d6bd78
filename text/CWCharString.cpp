#include "text/CWCharString.h"

#include "text/encodings/CharEncodings.h"

namespace ovra {

CWCharString::CWCharString(const wchar_t* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength == -1, getUTF16Encoding().get(), mode) {}

CWCharString::CWCharString(const IString& source) : CString(source, getUTF16Encoding().get()) {}

P<IString> CWCharString::create(const wchar_t* data, int byteLength, int charCount, int mode) {
  return P<IString>::adopt(new CWCharString(data, byteLength, charCount, mode));
}

P<IString> CWCharString::create(const IString& source) {
  return P<IString>::adopt(new CWCharString(source));
}

}  // namespace ovra
