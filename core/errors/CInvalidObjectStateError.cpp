#include "core/errors/CInvalidObjectStateError.h"

namespace ovra {

CInvalidObjectStateError::CInvalidObjectStateError(const String& detail, const IBase* object,
                                                   const std::type_info* type)
    : CObjectError(object, type, String(String::Null())), detail(detail) {
  setDescription(String("The object is in an invalid state (") + describeObject(String("")) +
                 "): " + detail + ".");
}

P<CException> CInvalidObjectStateError::clone() const {
  return P<CException>::adopt(new CInvalidObjectStateError(*this));
}

}  // namespace ovra
