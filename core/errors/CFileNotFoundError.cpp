#include "core/errors/CFileNotFoundError.h"

#include "core/errors/localize.h"

namespace ovra {

namespace {

String namedFileText(const String& nativeForm) {
  return localize(String("ovra.CFileNotFoundError.Desc"),
                  String("The file '%FILE%' was not found."))
      .replaceAll(String("%FILE%"), nativeForm);
}

}  // namespace

CFileNotFoundError::CFileNotFoundError()
    : CFileError(localize(String("ovra.CFileNotFoundError.GeneralDesc"),
                          String("The file was not found.")),
                 nullptr) {}

CFileNotFoundError::CFileNotFoundError(const String& description)
    : CFileError(description, nullptr) {}

CFileNotFoundError::CFileNotFoundError(const IURI& uri) : CFileError(String(String::Null()), &uri) {
  setDescription(namedFileText(nativeForm(uri)));
}

CFileNotFoundError::CFileNotFoundError(const String& text, const IURI& uri)
    : CFileError(String(String::Null()), &uri) {
  setDescription(namedFileText(nativeForm(uri)) + " " + text);
}

P<CException> CFileNotFoundError::clone() const {
  return P<CException>::adopt(new CFileNotFoundError(*this));
}

}  // namespace ovra
