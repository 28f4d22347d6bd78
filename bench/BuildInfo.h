#pragma once

#include <string>

namespace bench {

// Lines that say which build was measured: this program's and the DLL's compiler flags
// (one CMake build makes both), libFLAC's version and the x86 kernels compiled into it,
// libswresample's version and configuration, and the CPU features libavutil detects.
std::string describeBuild();

}  // namespace bench
