#include "win32/filesystem/files/FindEntry.h"

#include <cwchar>

#include "win32/filesystem/PathTexts.h"

namespace ovra::win32 {

bool findEntry(const String& path, WIN32_FIND_DATAW& record) {
  const CWideText text(path);
  const wchar_t* name = text.get();
  if (std::wcsncmp(name, L"\\\\?\\", 4) == 0) name += 4;
  if (std::wcspbrk(name, L"*?")) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  HANDLE search = FindFirstFileW(text.get(), &record);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

}  // namespace ovra::win32
