# The npm package's WebAssembly modules (a build with
# cmake/wasm32-wasi.cmake, included by CMakeLists.txt in place of the rest
# of the project): the library and js/src/binding.cpp, linked as a module
# with no start function that imports nothing and exports its memory and
# the calls js/src/api.js makes.
#
#   zvdb.wasm           WebAssembly 1.0 and its common extensions: the
#                       reader's portable path
#   zvdb-simd128.wasm   the same with SIMD128: the reader's simd128 path
#                       (lib/wasm/rows_simd128.cpp), picked by the package where
#                       WebAssembly.validate takes it
set(ZVJS_EXPORTS malloc realloc free zvdb_version zvdb_status_text zvdb_length_from_name zvdb_letters
    zvdb_text_bound
    zvdb_decoder_new zvdb_decoder_update zvdb_decoder_finish zvdb_decoder_free
    zvdb_writer_new zvdb_writer_add zvdb_writer_finish zvdb_writer_bytes zvdb_writer_free
    zvdb_fold zvdb_spell_out
    zvdb_words_new zvdb_words_add_file zvdb_words_count zvdb_words_get zvdb_words_contains zvdb_words_free)
list(TRANSFORM ZVJS_EXPORTS PREPEND "-Wl,--export=" OUTPUT_VARIABLE zvjs_export_flags)

foreach(module zvdb zvdb-simd128)
  add_executable(${module} ${ZVDB_SOURCES} js/src/binding.cpp)
  set_target_properties(${module} PROPERTIES CXX_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON LINKER_LANGUAGE C)
  target_link_libraries(${module} PRIVATE zvdb_internal zv_build)
  target_compile_options(${module} PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics)
  # No start function (a library, not a command), nothing left that no
  # export reaches, no debug sections; a memory that grows from 1 MiB.
  # __wasm_call_ctors exported (the package calls it once; the library has
  # no constructor, so it is empty) tells lld that the module runs its
  # constructors itself: else lld wraps every export of a command in a
  # call of the constructors and of the C library's exit, which flushes
  # stdio and so imports WASI's fd_write, fd_seek and fd_close as soon as
  # anything linked touches a FILE (zvdb_words_open does).
  target_link_options(${module} PRIVATE -nostartfiles -Wl,--no-entry -Wl,--gc-sections -Wl,--strip-all
                      -Wl,--export=__wasm_call_ctors
                      -Wl,--initial-memory=1048576 -Wl,-z,stack-size=262144 ${zvjs_export_flags})
endforeach()
target_compile_options(zvdb-simd128 PRIVATE -msimd128)
