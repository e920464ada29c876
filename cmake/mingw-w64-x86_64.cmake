# Cross-compiles Velmor for 64-bit Windows with mingw-w64. Without Qt (the game link, the Win32
# stand-in game, their tests and benchmark):
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVELMOR_GUI=OFF
# The whole program (velmor.exe) with the static Qt that scripts/qt-windows.sh builds, whose own
# toolchain file loads this one:
#   qt=$(scripts/qt-windows.sh)
#   cmake -S . -B build/win -G Ninja -DCMAKE_TOOLCHAIN_FILE=$qt/lib/cmake/Qt6/qt.toolchain.cmake \
#     -DQT_CHAINLOAD_TOOLCHAIN_FILE=$PWD/cmake/mingw-w64-x86_64.cmake -DVELMOR_WEB_ENGINE=OFF
# The programs run on Windows and under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELMOR_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Prefix of the mingw-w64 tools")
# The POSIX thread variant first: the static Qt for Windows is built with it, and code linked
# with it must be too.
find_program(CMAKE_C_COMPILER NAMES ${VELMOR_MINGW_PREFIX}-gcc-posix ${VELMOR_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VELMOR_MINGW_PREFIX}-g++-posix ${VELMOR_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VELMOR_MINGW_PREFIX}-windres)

# Look for headers and libraries only in the target's own tree, programs only on the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VELMOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes go into each executable, so nothing has to sit beside it under Wine or
# on a Windows machine without the compiler's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
