#include "core/errors/CURITypeNotSupportedError.h"

#include "core/errors/localize.h"

namespace ovra {

CURITypeNotSupportedError::CURITypeNotSupportedError(const IURI* uri)
    : CURIError(String(String::Null()), uri) {
  if (uri)
    setDescription(localize(String("ovra.CURITypeNotSupportedError.Desc"),
                            String("This type of URI ('%URI%') is not supported."))
                       .replaceAll(String("%URI%"), uriText(*uri)));
  else
    setDescription(localize(String("ovra.CURITypeNotSupportedError.GeneralDesc"),
                            String("This type URI is not supported.")));
}

P<CException> CURITypeNotSupportedError::clone() const {
  return P<CException>::adopt(new CURITypeNotSupportedError(*this));
}

}  // namespace ovra
