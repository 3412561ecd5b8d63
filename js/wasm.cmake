# The npm package's WebAssembly modules (a build with
# cmake/wasm32-wasi.cmake, included by CMakeLists.txt in place of the rest
# of the project): the library and js/src/binding.cpp, linked as modules
# with no start function that import nothing and export their memory and
# the calls js/src/ makes. Each comes in two forms: WebAssembly 1.0 and its
# common extensions (the reader's portable path), and "-simd128", the same
# with SIMD128 (the reader's simd128 path, lib/wasm/rows_simd128.cpp), picked
# by the package where WebAssembly.validate takes it.
#
#   zvdb-read.wasm   the reader alone (decode, Reader): what a page that
#                    only reads files loads
#   zvdb.wasm        everything else: the writer and the list reader, the
#                    fold, the word set, the archive
#   zvdb-test.wasm   both, and js/test/hooks.cpp's calls (the reader's
#                    paths one by one): for the package's tests, never
#                    published
set(ZVJS_READ_EXPORTS malloc realloc free zvdb_status_text zvdb_length_from_name zvdb_text_bound
    zvdb_decoder_new zvdb_decoder_feed zvdb_decoder_finish zvdb_decoder_free)
set(ZVJS_EXPORTS malloc free zvdb_status_text zvdb_letters zvjs_words_match zvjs_words_anagrams
    zvdb_list_new zvdb_list_feed zvdb_list_finish zvdb_list_entries zvdb_list_free zvdb_crc32
    zvdb_zip_writer_new zvdb_zip_writer_entry zvdb_zip_writer_finish zvdb_zip_writer_free zvdb_words_add_zip zvdb_zip_read
    zvdb_writer_new zvdb_writer_add zvdb_writer_finish zvdb_writer_bytes zvdb_writer_free
    zvdb_fold zvdb_spell_out
    zvdb_words_new zvdb_words_add_file zvdb_words_count zvdb_words_get zvdb_words_contains zvdb_words_free)
set(ZVJS_TEST_EXPORTS ${ZVJS_READ_EXPORTS} ${ZVJS_EXPORTS} zvjs_decode_paths zvjs_decode_path_name zvjs_decode_with)
list(REMOVE_DUPLICATES ZVJS_TEST_EXPORTS)

# The library compiled once for each form, then linked into each module
# with its own exports.
foreach(form "" -simd128)
  add_library(zvjs_objects${form} OBJECT ${ZVDB_SOURCES} js/src/binding.cpp)
  set_target_properties(zvjs_objects${form} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(zvjs_objects${form} PUBLIC zvdb_internal zv_build)
  target_compile_options(zvjs_objects${form} PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics)
endforeach()
target_compile_options(zvjs_objects-simd128 PRIVATE -msimd128)

function(zvjs_module module form exports)
  list(TRANSFORM ${exports} PREPEND "-Wl,--export=" OUTPUT_VARIABLE export_flags)
  add_executable(${module}${form} $<TARGET_OBJECTS:zvjs_objects${form}> ${ARGN})
  set_target_properties(${module}${form} PROPERTIES LINKER_LANGUAGE C)
  target_link_libraries(${module}${form} PRIVATE zvdb_internal zv_build)
  target_compile_options(${module}${form} PRIVATE -fno-exceptions -fno-rtti)
  if(form)
    target_compile_options(${module}${form} PRIVATE -msimd128)
  endif()
  # No start function (a library, not a command), nothing left that no
  # export reaches, no debug sections; a memory that grows from 1 MiB.
  # __wasm_call_ctors exported (the package calls it once; the library has
  # no constructor, so it is empty) tells lld that the module runs its
  # constructors itself: else lld wraps every export of a command in a
  # call of the constructors and of the C library's exit, which flushes
  # stdio and so imports WASI's fd_write, fd_seek and fd_close as soon as
  # anything linked touches a FILE (zvdb_words_open does).
  target_link_options(${module}${form} PRIVATE -nostartfiles -Wl,--no-entry -Wl,--gc-sections -Wl,--strip-all
                      -Wl,--export=__wasm_call_ctors
                      -Wl,--initial-memory=1048576 -Wl,-z,stack-size=262144 ${export_flags})
endfunction()

foreach(form "" -simd128)
  zvjs_module(zvdb-read "${form}" ZVJS_READ_EXPORTS)
  zvjs_module(zvdb "${form}" ZVJS_EXPORTS)
  zvjs_module(zvdb-test "${form}" ZVJS_TEST_EXPORTS js/test/hooks.cpp)
endforeach()
