#include "core/errors/CFileAccessDeniedError.h"

#include "core/errors/localize.h"

namespace ovra {

CFileAccessDeniedError::CFileAccessDeniedError(const IURI& uri)
    : CFileError(String(String::Null()), &uri) {
  setDescription(localize(String("ovra.CFileAccessDeniedError.Desc"),
                          String("The access of the file '%FILE%' was denied."))
                     .replaceAll(String("%FILE%"), nativeForm(uri)));
}

P<CException> CFileAccessDeniedError::clone() const {
  return P<CException>::adopt(new CFileAccessDeniedError(*this));
}

}  // namespace ovra
