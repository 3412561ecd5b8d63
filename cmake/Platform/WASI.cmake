# The WASI platform for CMake versions that lack it (3.25, Debian 12's), as
# cmake/wasm32-wasi.cmake uses it: programs are WebAssembly modules, and
# there is no shared library.
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_STATIC_LIBRARY_PREFIX lib)
set(CMAKE_STATIC_LIBRARY_SUFFIX .a)
