/*
 * Carries a title and a description and serves the description as the std::exception text. When
 * its bytes are already terminated and in the kCPEncodingId encoding, what returns them directly;
 * otherwise it converts them first.
 */
#include "core/CException.h"

#include "text/ICharEncoding.h"

namespace ovra {

CException::CException(const String& description, const String& title)
    : title(title), description(description) {}

CException::CException(const CException& other)
    : std::exception(other), CObject(other), title(other.title),
      description(other.description) {}

CException::~CException() {}

const char* CException::what() const noexcept {
  try {
    if (description->hasEncoding(kCPEncodingId) && description->isTerminated())
      return static_cast<const char*>(description->data());
    // Kept in a member because the returned pointer must outlive this call; the next converting
    // call replaces the text.
    whatText = toCPString(description);
    return static_cast<const char*>(whatText->data());
  } catch (...) {
    // what() must not throw; a text that cannot be converted is reported plainly.
    return "(the error text could not be converted)";
  }
}

String CException::getTitle() const {
  return title;
}

String CException::getDescription() const {
  return description;
}

P<CException> CException::clone() const {
  return P<CException>::adopt(new CException(*this));
}

void CException::setTitle(const String& text) {
  title = text;
}

void CException::setDescription(const String& text) {
  description = text;
}

}  // namespace ovra
