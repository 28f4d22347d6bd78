#pragma once

#include "core/errors/CURIError.h"

namespace ovra {

// A URI is not written in a form that its user accepts.
//
//   throw CURIFormatError(&uri);
class CURIFormatError : public CURIError {
public:
  // With a URI the description quotes the URI's text; the URI may be null.
  explicit CURIFormatError(const IURI* uri = nullptr);
  CURIFormatError(const CURIFormatError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
