#include "core/win32/Win32Error.h"

#include <windows.h>

#include <cwchar>

#include "core/errors/CError.h"
#include "core/errors/CFileNotFoundError.h"
#include "core/object/Cast.h"
#include "streams/IURI.h"

namespace ovra::win32 {

String getErrorText(uint32_t code) {
  wchar_t* buffer = nullptr;
  DWORD units = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (units == 0) return String();
  int length = static_cast<int>(std::wcslen(buffer));
  // The system ends its sentences with one line break; the final period stays.
  if (length >= 2 && buffer[length - 2] == L'\r' && buffer[length - 1] == L'\n')
    length -= 2;
  else if (length >= 1 && buffer[length - 1] == L'\n')
    length -= 1;
  String text;
  try {
    text = String::copyOf(buffer, length);
  } catch (...) {
    LocalFree(buffer);
    throw;
  }
  LocalFree(buffer);
  return text;
}

void throwError(uint32_t code, const String& text, const IBase* object) {
  if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
    const IURI* uri = cast<IURI>(object);
    if (text->isEmpty()) {
      if (uri) throw CFileNotFoundError(*uri);
      throw CFileNotFoundError();
    }
    // Callers pass the same texts as for other codes, so the placeholder is filled here too.
    String filled = text.replaceAll(String("%ERRORDESC%"), getErrorText(code));
    if (uri) throw CFileNotFoundError(filled, *uri);
    throw CFileNotFoundError(filled);
  }
  if (text->isNull()) throw CError(getErrorText(code), String(String::Null()));
  throw CError(text.replaceAll(String("%ERRORDESC%"), getErrorText(code)), String(String::Null()));
}

}  // namespace ovra::win32
