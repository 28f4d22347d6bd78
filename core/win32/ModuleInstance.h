#pragma once

#include <windows.h>

namespace ovra::win32 {

// The instance handle of the module this library is linked into: the DLL when it is
// in one, else the program. Window classes that the library registers belong to it,
// so that they name this module's window procedure and go when it is unloaded.
HINSTANCE getModuleInstance();

}  // namespace ovra::win32
