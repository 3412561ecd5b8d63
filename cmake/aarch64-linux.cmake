# Cross-builds for 64-bit ARM (arm64, aarch64) on an x86-64 Debian with
# Debian's cross compiler, and runs what the build runs (the tests, the
# man pages' and the version's programs) under qemu-user:
#
#   apt-get install g++-aarch64-linux-gnu qemu-user
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux.cmake
#
# GoogleTest for it is built from Debian's sources in /usr/src/googletest
# with this same file, and found through CMAKE_PREFIX_PATH (.ci/arm64).
# qemu finds the arm64 C library and loader of libc6-arm64-cross, which
# the cross compiler brings, under /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
# Libraries and programs of the host's own architecture would not link.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)
