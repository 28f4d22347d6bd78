#pragma once

#include "core/errors/CURIError.h"

namespace ovra {

// No part of the library serves URIs of this kind (scheme).
//
//   throw CURITypeNotSupportedError(&uri);
class CURITypeNotSupportedError : public CURIError {
public:
  // With a URI the description quotes the URI's text; the URI may be null.
  explicit CURITypeNotSupportedError(const IURI* uri = nullptr);
  CURITypeNotSupportedError(const CURITypeNotSupportedError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
