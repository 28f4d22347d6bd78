#include "core/errors/CReadOnlyError.h"

#include "core/errors/localize.h"

namespace ovra {

CReadOnlyError::CReadOnlyError(const String& objectDescription)
    : CError(String(String::Null()), String(String::Null())) {
  String text = localize(String("ovra.readOnlyErrorObjectDesc"),
                         String("The object (%DESC%) is read-only and cannot be changed."));
  setDescription(text.replaceAll(String("%DESC%"), objectDescription));
}

P<CException> CReadOnlyError::clone() const {
  return P<CException>::adopt(new CReadOnlyError(*this));
}

}  // namespace ovra
