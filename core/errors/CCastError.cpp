#include "core/errors/CCastError.h"

#include "core/object/Cast.h"
#include "core/object/ClassName.h"

namespace ovra {

namespace {

String castText(const IBase* object, const std::type_info& targetType) {
  std::string text = "Error casting a '" + getClassName(typeid(*object)) + "' object to '" +
                     getClassName(targetType) + "'.";
  return String::copyOf(text.c_str());
}

}  // namespace

CCastError::CCastError(const IBase* object, const std::type_info& targetType)
    : CObjectError(object, nullptr, castText(object, targetType)) {
  setTitle(String("Cast error"));
}

P<CException> CCastError::clone() const {
  return P<CException>::adopt(new CCastError(*this));
}

namespace castdetail {

void throwCastError(IBase* object, const std::type_info& wanted) {
  throw CCastError(object, wanted);
}

}  // namespace castdetail

}  // namespace ovra
