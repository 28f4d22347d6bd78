#pragma once

#include "text/String.h"

// The globals that the library makes while the module loads, before anything else runs:
// the process-wide lock (getGlobalMutex, core/sync/Mutex.h), the window-class name of the
// hidden message windows and the Unicode case tables (text/unicode/CUnicodeTables.h). At unload
// they are released in the reverse order: first the registry of singletons, then the
// case tables, the window-class name (unregistering the class of this module), the
// process-wide lock and last the process-wide mutex factory, so that every singleton's
// destructor may still use all of them.

namespace ovra {

// Registers `release` to run at exit before the start-up globals are released: at once
// when start-up has finished, else as start-up's last step. The registry of singletons
// registers its teardown through it, since making the window-class name (a string)
// makes the registry while start-up is still running. One function may wait at a time.
void atExitBeforeStartUpGlobals(void (*release)());

namespace win32 {

// "ovra.win32.CMessageWindow.WindowClass": the class of every hidden message window.
String getMessageWindowClassName();

}  // namespace win32

}  // namespace ovra
