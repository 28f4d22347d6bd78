#pragma once

#include <windows.h>

#include "streams/IURI.h"

namespace ovra::win32 {

// The errors of copies and moves between two URIs, with their localized texts; shared by
// the file operations, the file-system manager and the system object.
//
//   if (!CopyFileW(from, to, TRUE)) throwCopyError(source, destination, GetLastError());
//   throwCopyOrMoveError("ovra.CSystem.MoveFileFailed", "Error moving file '%SRC%' to "
//                        "'%DEST%'.", source, destination);

// Throws CFileError "Error copying file '%SRC%' to '%DEST%' (%MSG%).", with the text of the
// Win32 error.
[[noreturn]] void throwCopyError(const IURI& source, const IURI& destination, DWORD error);

// Throws CFileError with the localized text of `key` (`defaultText` when it has none),
// "%SRC%" and "%DEST%" filled in.
[[noreturn]] void throwCopyOrMoveError(const char* key, const char* defaultText, const IURI& source,
                                       const IURI& destination);

}  // namespace ovra::win32
