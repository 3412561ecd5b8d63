# Builds for 32-bit x86 (i386) on a 64-bit Debian with g++-multilib, so
# that the suite runs where size_t and long are 32 bits wide:
#
#   apt-get install g++-multilib
#   cmake -S . -B build-i386 --toolchain cmake/i386-linux.cmake
#
# GoogleTest for it is built from Debian's sources in /usr/src/googletest
# with this same file, and found through CMAKE_PREFIX_PATH (.ci/i386).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# Libraries of the host's own architecture would not link.
set(FIND_LIBRARY_USE_LIB64_PATHS OFF)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)
