#pragma once

#include "core/errors/CError.h"

namespace ovra {

// Something asked for by name or place does not exist.
//
//   throw CNoSuchObjectError(String(String::Null()));  // "No such object."
class CNoSuchObjectError : public CError {
public:
  // A null description is replaced by the general text.
  explicit CNoSuchObjectError(const String& description);
  CNoSuchObjectError(const CNoSuchObjectError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
