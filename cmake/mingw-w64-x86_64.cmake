# Cross-builds the Windows programs (64-bit x86) with Debian's MinGW-w64:
#
#   apt-get install g++-mingw-w64-x86-64-win32
#   cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
#   cmake --build build-win
#   cmake --install build-win --prefix DIR     # DIR/bin/zvpack.exe, zvunpack.exe
#
# The programs are linked statically: they need no DLL beyond those
# Windows itself has (KERNEL32 and the C runtime msvcrt).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZV_MINGW_PREFIX x86_64-w64-mingw32)
# The win32 thread model: the programs use no threads, and so need no
# threads library either.
find_program(CMAKE_CXX_COMPILER NAMES ${ZV_MINGW_PREFIX}-g++-win32 ${ZV_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${ZV_MINGW_PREFIX}-gcc-win32 ${ZV_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_AR NAMES ${ZV_MINGW_PREFIX}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${ZV_MINGW_PREFIX}-ranlib REQUIRED)
find_program(CMAKE_STRIP NAMES ${ZV_MINGW_PREFIX}-strip REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

