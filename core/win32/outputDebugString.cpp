#include "core/win32/outputDebugString.h"

#include <windows.h>

namespace ovra::win32 {

void outputDebugString(const wchar_t* text) {
  OutputDebugStringW(text);
}

}  // namespace ovra::win32
