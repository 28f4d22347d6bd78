#include "core/errors/CEndOfEnumError.h"

#include "core/errors/localize.h"

namespace ovra {

CEndOfEnumError::CEndOfEnumError(const IBase* object, const std::type_info* type)
    : CInvalidObjectStateError(localize(String("ovra.CEndOfEnumError.desc"),
                                        String("end of enumeration already reached")),
                               object, type) {}

P<CException> CEndOfEnumError::clone() const {
  return P<CException>::adopt(new CEndOfEnumError(*this));
}

}  // namespace ovra
