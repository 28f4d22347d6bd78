#include "core/errors/CFileError.h"

namespace ovra {

CFileError::CFileError(const String& description, const IURI* uri) : CURIError(description, uri) {}

P<CException> CFileError::clone() const {
  return P<CException>::adopt(new CFileError(*this));
}

}  // namespace ovra
