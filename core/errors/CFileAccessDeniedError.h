#pragma once

#include "core/errors/CFileError.h"

namespace ovra {

// The system refused access to a file.
//
//   throw CFileAccessDeniedError(uri);
class CFileAccessDeniedError : public CFileError {
public:
  // Names the file by the URI's native form.
  explicit CFileAccessDeniedError(const IURI& uri);
  CFileAccessDeniedError(const CFileAccessDeniedError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
