#pragma once

#include <windows.h>

#include "text/String.h"

namespace ovra::win32 {

// Reads the directory entry of the item at a Windows path (FindFirstFileW, then
// FindClose). False when there is none, GetLastError telling why. A path that holds a
// wildcard ("*" or "?", a "\\?\" prefix aside) names no item of its own, only a search,
// so it finds nothing and reports ERROR_FILE_NOT_FOUND.
//
//   WIN32_FIND_DATAW record;
//   if (!findEntry(path, record)) throwError(GetLastError(), String(String::Null()), &uri);
bool findEntry(const String& path, WIN32_FIND_DATAW& record);

}  // namespace ovra::win32
