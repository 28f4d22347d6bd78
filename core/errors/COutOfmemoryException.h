#pragma once

#include <cstdint>

#include "core/errors/CException.h"

namespace ovra {

// Memory ran out; not an error of the caller, so it derives from CException directly.
//
//   if (!buffer) throw COutOfmemoryException(String(String::Null()), size);
class COutOfmemoryException : public CException {
public:
  // A null description becomes "Unspecified error"; the size is the request that failed.
  COutOfmemoryException(const String& description, uint64_t requestedSize);
  COutOfmemoryException(const COutOfmemoryException& other) = default;

  P<CException> clone() const override;

  // The number of bytes that could not be had.
  uint64_t getRequestedSize() const { return requestedSize; }

private:
  uint64_t requestedSize;
};

}  // namespace ovra
