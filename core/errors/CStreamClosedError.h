#pragma once

#include "core/errors/CStreamError.h"

namespace ovra {

// An operation on a stream that has been closed.
//
//   if (!handle) throw CStreamClosedError();
class CStreamClosedError : public CStreamError {
public:
  CStreamClosedError();
  CStreamClosedError(const CStreamClosedError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
