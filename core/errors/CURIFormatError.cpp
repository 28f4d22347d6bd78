#include "core/errors/CURIFormatError.h"

#include "core/errors/localize.h"

namespace ovra {

CURIFormatError::CURIFormatError(const IURI* uri) : CURIError(String(String::Null()), uri) {
  if (uri)
    setDescription(localize(String("ovra.CURIFormatError.Desc"),
                            String("The URI ('%URI%') has an invalid format."))
                       .replaceAll(String("%URI%"), uriText(*uri)));
  else
    setDescription(localize(String("ovra.CURIFormatError.GeneralDesc"),
                            String("The URI has an invalid format.")));
}

P<CException> CURIFormatError::clone() const {
  return P<CException>::adopt(new CURIFormatError(*this));
}

}  // namespace ovra
