#pragma once

namespace ovra::win32 {

// Writes a NUL-terminated UTF-16 text to the debugger output (OutputDebugStringW).
void outputDebugString(const wchar_t* text);

}  // namespace ovra::win32
