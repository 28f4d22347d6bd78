#include "core/errors/CMethodNotImplementedError.h"

namespace ovra {

CMethodNotImplementedError::CMethodNotImplementedError(const String& method, const IBase* object,
                                                       const std::type_info* type)
    : CObjectError(object, type, String(String::Null())), method(method) {
  String what = method->isEmpty() ? String("unspecified method.") : method + ".";
  setDescription(String("Method not implemented (") + describeObject(String("")) + "): " + what);
}

P<CException> CMethodNotImplementedError::clone() const {
  return P<CException>::adopt(new CMethodNotImplementedError(*this));
}

}  // namespace ovra
