#include "core/errors/CURIError.h"

#include "core/errors/uriToNativePathViaSystem.h"

namespace ovra {

CURIError::CURIError(const String& description, const IURI* uri)
    : CError(String(String::Null()), String(String::Null())) {
  if (!description->isNull()) {
    String text = description;
    // Only a text that quotes the URI asks the system object for its native form.
    if (!text->find("%URI%").isEnd())
      text = text.replaceAll(String("%URI%"), uri ? nativeForm(*uri) : String("<uri unknown>"));
    setDescription(text);
  }
  setURI(uri);
}

P<CException> CURIError::clone() const {
  return P<CException>::adopt(new CURIError(*this));
}

P<IURI> CURIError::getURI() const {
  return uri;
}

void CURIError::setURI(const IURI* uri) {
  this->uri = uri ? uri->clone() : P<IURI>();
}

String CURIError::nativeForm(const IURI& uri) {
  return uriToNativePathViaSystem(uri, true);
}

String CURIError::uriText(const IURI& uri) {
  String text;
  uri.toString(text);
  return text;
}

}  // namespace ovra
