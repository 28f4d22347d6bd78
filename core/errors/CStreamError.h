#pragma once

#include "core/errors/CURIError.h"

namespace ovra {

// A stream cannot go on: closed, or at an end it was not expected to reach.
//
//   catch (const CStreamError& e) { ... }
class CStreamError : public CURIError {
public:
  // As CURIError: "%URI%" becomes the URI's native form.
  explicit CStreamError(const String& description, const IURI* uri = nullptr);
  CStreamError(const CStreamError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
