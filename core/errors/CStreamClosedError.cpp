#include "core/errors/CStreamClosedError.h"

namespace ovra {

CStreamClosedError::CStreamClosedError()
    : CStreamError(String("The stream has been closed."), nullptr) {}

P<CException> CStreamClosedError::clone() const {
  return P<CException>::adopt(new CStreamClosedError(*this));
}

}  // namespace ovra
