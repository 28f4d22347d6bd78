#pragma once

#include "core/errors/CURIError.h"

namespace ovra {

// An error concerning a file named by a URI.
//
//   catch (const CFileError& e) { ... }  // not found, access denied
class CFileError : public CURIError {
public:
  // As CURIError: "%URI%" becomes the URI's native form.
  explicit CFileError(const String& description, const IURI* uri = nullptr);
  CFileError(const CFileError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
