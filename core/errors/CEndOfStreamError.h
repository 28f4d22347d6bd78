#pragma once

#include "core/errors/CStreamError.h"

namespace ovra {

// An exact read found fewer bytes than it needed.
//
//   if (got < wanted) throw CEndOfStreamError();
class CEndOfStreamError : public CStreamError {
public:
  // With a URI the description quotes the URI's text; the URI may be null.
  explicit CEndOfStreamError(const IURI* uri = nullptr);
  CEndOfStreamError(const CEndOfStreamError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
