#pragma once

#include "core/errors/CFileError.h"

namespace ovra {

// A file or folder does not exist.
//
//   throw CFileNotFoundError(uri);  // "The file 'C:\a.txt' was not found."
class CFileNotFoundError : public CFileError {
public:
  // "The file was not found."
  CFileNotFoundError();
  // The caller's description, without a URI.
  explicit CFileNotFoundError(const String& description);
  // Names the file by the URI's native form.
  explicit CFileNotFoundError(const IURI& uri);
  // As the previous, followed by a blank and the text.
  CFileNotFoundError(const String& text, const IURI& uri);
  CFileNotFoundError(const CFileNotFoundError& other) = default;

  P<CException> clone() const override;
};

}  // namespace ovra
