#include "core/errors/CNoSuchObjectError.h"

#include "core/errors/localize.h"

namespace ovra {

CNoSuchObjectError::CNoSuchObjectError(const String& description)
    : CError(description, String(String::Null())) {
  if (description->isNull())
    setDescription(localize(String("ovra.CNoSuchObjectError.desc"), String("No such object.")));
}

P<CException> CNoSuchObjectError::clone() const {
  return P<CException>::adopt(new CNoSuchObjectError(*this));
}

}  // namespace ovra
