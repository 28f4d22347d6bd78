#pragma once

#include "core/errors/CError.h"

namespace ovra {

// A change was asked of an object that cannot be changed.
//
//   throw CReadOnlyError(String("CD drive D:"));
class CReadOnlyError : public CError {
public:
  // The text describes the object; it is quoted in the description.
  explicit CReadOnlyError(const String& objectDescription);
  CReadOnlyError(const CReadOnlyError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
