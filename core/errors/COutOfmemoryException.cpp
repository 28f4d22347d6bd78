#include "core/errors/COutOfmemoryException.h"

namespace ovra {

COutOfmemoryException::COutOfmemoryException(const String& description, uint64_t requestedSize)
    : CException(description->isNull() ? String("Unspecified error") : description,
                 String("OutOfMemory")),
      requestedSize(requestedSize) {}

P<CException> COutOfmemoryException::clone() const {
  return P<CException>::adopt(new COutOfmemoryException(*this));
}

}  // namespace ovra
