#include "core/errors/CEndOfStreamError.h"

namespace ovra {

CEndOfStreamError::CEndOfStreamError(const IURI* uri)
    : CStreamError(String("Unexpected end of data stream."), nullptr) {
  if (!uri) return;
  setDescription(String("Unexpected end of data stream (uri: '") + uriText(*uri) + "').");
  setURI(uri);
}

P<CException> CEndOfStreamError::clone() const {
  return P<CException>::adopt(new CEndOfStreamError(*this));
}

}  // namespace ovra
