#pragma once

#include "core/errors/CException.h"

namespace ovra {

// The base of the library's errors: a null title becomes "Error", a null description
// "Unspecified error".
class CError : public CException {
public:
  CError(const String& description, const String& title);
  CError(const CError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
