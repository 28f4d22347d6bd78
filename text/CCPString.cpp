#include "text/CCPString.h"

#include "text/encodings/CharEncodings.h"

namespace ovra {

CCPString::CCPString(const unsigned char* data, int byteLength, int charCount, int mode)
    : CString(data, byteLength, charCount, byteLength == -1, getCPEncoding().get(), mode) {}

CCPString::CCPString(const IString& source) : CString(source, getCPEncoding().get()) {}

P<IString> CCPString::create(const unsigned char* data, int byteLength, int charCount, int mode) {
  return P<IString>::adopt(new CCPString(data, byteLength, charCount, mode));
}

P<IString> CCPString::create(const IString& source) {
  return P<IString>::adopt(new CCPString(source));
}

}  // namespace ovra
