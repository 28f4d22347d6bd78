#include "core/win32/ModuleInstance.h"

// The linker's symbol for the start of the module's own image.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace ovra::win32 {

HINSTANCE getModuleInstance() {
  return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

}  // namespace ovra::win32
