# Cross build for 32-bit Windows with mingw-w64 (posix thread model); test programs run
# under Wine through the cross-compiling emulator, so ctest works as on a native build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QBVNFLAC_HOST i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QBVNFLAC_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QBVNFLAC_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${QBVNFLAC_HOST}-windres)
set(CMAKE_OBJDUMP ${QBVNFLAC_HOST}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${QBVNFLAC_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
