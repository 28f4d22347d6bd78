#include "audio/common/CTVXEOFError.h"

namespace tvx2::common {

CTVXEOFError::CTVXEOFError(const ovra::String& description)
    : CError(description, ovra::String("CTVXEOFError")) {}

ovra::P<ovra::CException> CTVXEOFError::clone() const {
  return ovra::P<ovra::CException>::adopt(new CTVXEOFError(*this));
}

}  // namespace tvx2::common
