#include "core/errors/CInvalidArgError.h"

namespace ovra {

CInvalidArgError::CInvalidArgError(const String& argument, const String& method,
                                   const IBase* object, const std::type_info* type)
    : CObjectError(object, type, String(String::Null())), method(method), argument(argument) {
  String methodText = method->isEmpty() ? String("unspecified method") : method;
  String argumentText = argument->isEmpty() ? String("unspecified argument") : argument;
  setDescription(String("An invalid argument was passed to method '") + methodText + "' of '" +
                 describeObject(String("")) + "': " + argumentText);
}

P<CException> CInvalidArgError::clone() const {
  return P<CException>::adopt(new CInvalidArgError(*this));
}

}  // namespace ovra
