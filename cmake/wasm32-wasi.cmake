# Builds libzvdb as WebAssembly modules for the npm package (js/), with
# Debian's own toolchain:
#
#   apt-get install clang-14 lld-14 wasi-libc libc++-14-dev-wasm32 \
#       libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32
#   cmake -S . -B build-wasm --toolchain cmake/wasm32-wasi.cmake
#   cmake --build build-wasm          # build-wasm/zvdb.wasm, zvdb-simd128.wasm
#
# scripts/npm runs it. Only the library is built (js/wasm.cmake): no
# program, test or example, and nothing to install.
set(CMAKE_SYSTEM_NAME WASI)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})  # Platform/WASI.cmake
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(ZV_WASI_TARGET wasm32-wasi)

find_program(CMAKE_C_COMPILER NAMES clang-14 clang REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++-14 clang++ REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar-14 llvm-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-14 llvm-ranlib REQUIRED)
set(CMAKE_C_COMPILER_TARGET ${ZV_WASI_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${ZV_WASI_TARGET})
# wasm-ld, which clang runs for this target, is lld-14's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")

# Debian puts wasi-libc's headers and libraries under the multiarch
# folders of /usr, where clang looks for this target by itself.
set(CMAKE_FIND_ROOT_PATH /usr/include/${ZV_WASI_TARGET} /usr/lib/${ZV_WASI_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# No program can run where it builds: CMake's checks build a static
# library instead.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
