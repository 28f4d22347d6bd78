#include "core/object/CObject.h"

#include "core/object/ClassName.h"
#include "text/String.h"

namespace ovra {

bool CObject::getCastDelegates(const std::type_info&, IBase*&, CastPart*&) {
  return true;
}

String& CObject::toString(String& out) const {
  out = String::copyOf(getClassName(typeid(*this)).c_str()) + " object";
  return out;
}

}  // namespace ovra
