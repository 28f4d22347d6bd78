#include "core/errors/CParseError.h"

namespace ovra {

CParseError::CParseError(const String& description) : CError(description, String("Parse error")) {}

P<CException> CParseError::clone() const {
  return P<CException>::adopt(new CParseError(*this));
}

}  // namespace ovra
