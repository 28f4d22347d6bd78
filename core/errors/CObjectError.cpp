#include "core/errors/CObjectError.h"

#include "core/object/ClassName.h"

namespace ovra {

CObjectError::CObjectError(const IBase* object, const std::type_info* type,
                           const String& description)
    : CError(String(""), String("Object error")),
      object(object),
      type(type ? type : (object ? &typeid(*object) : nullptr)) {
  String objectDescription = describeObject(String("unknown object"));
  setDescription(description->isNull()
                     ? objectDescription
                     : description.replaceAll(String("%OBJECTDESC%"), objectDescription));
}

P<CException> CObjectError::clone() const {
  return P<CException>::adopt(new CObjectError(*this));
}

String CObjectError::describeObject(const String& defaultText) const {
  if (object) {
    String text;
    object->toString(text);
    return String("object: ") + text;
  }
  if (type) return String("object class: ") + String::copyOf(getClassName(*type).c_str());
  return defaultText;
}

}  // namespace ovra
