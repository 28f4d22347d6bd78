#include "core/errors/CError.h"

namespace ovra {

CError::CError(const String& description, const String& title)
    : CException(description->isNull() ? String("Unspecified error") : description,
                 title->isNull() ? String("Error") : title) {}

P<CException> CError::clone() const {
  return P<CException>::adopt(new CError(*this));
}

}  // namespace ovra
