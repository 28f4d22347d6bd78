#pragma once

#include <typeinfo>

#include "core/errors/CInvalidObjectStateError.h"

namespace ovra {

// An enumeration was asked for an element after its last one.
//
//   if (!hasMore()) throw CEndOfEnumError(this, nullptr);
class CEndOfEnumError : public CInvalidObjectStateError {
public:
  // Object and type may be null.
  CEndOfEnumError(const IBase* object, const std::type_info* type);
  CEndOfEnumError(const CEndOfEnumError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
