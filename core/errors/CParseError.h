#pragma once

#include "core/errors/CError.h"

namespace ovra {

// A text (a number, a URI, hex digits, XML) could not be read.
//
//   throw CParseError(String("port is not a number"));
class CParseError : public CError {
public:
  // A null description becomes "Unspecified error".
  explicit CParseError(const String& description);
  CParseError(const CParseError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
