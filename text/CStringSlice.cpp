#include "text/CStringSlice.h"

namespace ovra {

CStringSlice::CStringSlice(const unsigned char* data, int byteLength, int charCount,
                           ICharEncoding* encoding, const IBase* owner)
    : CString(data, byteLength, charCount, false, encoding, kBorrow), owner(owner) {}

CStringSlice::~CStringSlice() {}

P<IString> CStringSlice::create(const unsigned char* data, int byteLength, int charCount,
                                ICharEncoding* encoding, const IBase* owner) {
  return P<IString>::adopt(new CStringSlice(data, byteLength, charCount, encoding, owner));
}

}  // namespace ovra
