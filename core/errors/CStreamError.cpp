#include "core/errors/CStreamError.h"

namespace ovra {

CStreamError::CStreamError(const String& description, const IURI* uri)
    : CURIError(description, uri) {}

P<CException> CStreamError::clone() const {
  return P<CException>::adopt(new CStreamError(*this));
}

}  // namespace ovra
