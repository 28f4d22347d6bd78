#pragma once

#include <typeinfo>

#include "core/errors/CObjectError.h"

namespace ovra {

// The object cannot do what was asked in the state it is in.
//
//   throw CInvalidObjectStateError(String("enumeration changed"), this, nullptr);
class CInvalidObjectStateError : public CObjectError {
public:
  // The detail is quoted as it is, an empty one too; object and type may be null.
  CInvalidObjectStateError(const String& detail, const IBase* object, const std::type_info* type);
  CInvalidObjectStateError(const CInvalidObjectStateError& other) = default;

  P<CException> clone() const override;

private:
  String detail;
};

}  // namespace ovra
