#include "text/CLatin1String.h"

#include "text/encodings/CharEncodings.h"

namespace ovra {

CLatin1String::CLatin1String(const char* data, int byteLength, int mode)
    : CString(data, byteLength, mode) {}

CLatin1String::CLatin1String(const IString& source) : CString(source, getLatin1Encoding().get()) {}

P<IString> CLatin1String::create(const char* data, int byteLength, int mode) {
  return P<IString>::adopt(new CLatin1String(data, byteLength, mode));
}

P<IString> CLatin1String::create(const IString& source) {
  return P<IString>::adopt(new CLatin1String(source));
}

}  // namespace ovra
