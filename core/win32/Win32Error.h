#pragma once

#include <cstdint>

#include "core/object/IBase.h"
#include "text/String.h"

namespace ovra::win32 {

// The system's message for a Win32 error code without its trailing line break; the
// empty string when the system has no text for the code.
String getErrorText(uint32_t code);

// Raises the library's exception for a failed Win32 call. ERROR_FILE_NOT_FOUND and
// ERROR_PATH_NOT_FOUND raise CFileNotFoundError (naming the file when `object` is a
// URI); every other code raises CError, whose description is the system's text when
// `text` is null. In the caller's text every "%ERRORDESC%" becomes the system's text.
//
//   if (!WriteFile(...)) throwError(GetLastError(), String("Cannot write: %ERRORDESC%"), this);
[[noreturn]] void throwError(uint32_t code, const String& text, const IBase* object);

}  // namespace ovra::win32
