# Windows: `cpack -G ZIP` in the build folder makes
# zvtools-VERSION-win64.zip, a folder zvtools-VERSION-win64/ holding what
# `cmake --install` installs: bin/zvpack.exe, bin/zvunpack.exe and bin/zvfind.exe, the
# licence and README.txt (packaging/README-windows.txt, for Windows users,
# with the release filled in), and the man pages as plain text in doc/ (UTF-8),
# all text with CR LF line ends so that any Windows editor shows it; and
# libzvdb: bin/libzvdb-1.dll with its import library lib/libzvdb.dll.a,
# the static lib/libzvdb.a, include/zvdb.h and zvdb.hpp, lib/pkgconfig/
# and lib/cmake/zvdb/ (packaging/library.cmake).
find_program(ZV_GROFF groff REQUIRED)

# Each program and the DLL carry a version resource with the release
# (version.rc.in), where the toolchain has a resource compiler.
if(CMAKE_RC_COMPILER)
  enable_language(RC)
  foreach(resource "zvpack;VFT_APP;zvpack.exe;pack a word list into a word database"
                   "zvunpack;VFT_APP;zvunpack.exe;print the entries of a word database file"
                   "zvfind;VFT_APP;zvfind.exe;find the entries of a word database by pattern or letters"
                   "zvdb;VFT_DLL;libzvdb-1.dll;libzvdb, the word database read and written")
    list(GET resource 0 ZV_RC_NAME)
    list(GET resource 1 ZV_RC_TYPE)
    list(GET resource 2 ZV_RC_FILE)
    list(GET resource 3 ZV_RC_DESCRIPTION)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/version.rc.in ${PROJECT_BINARY_DIR}/version-${ZV_RC_NAME}.rc @ONLY)
    target_sources(${ZV_RC_NAME} PRIVATE ${PROJECT_BINARY_DIR}/version-${ZV_RC_NAME}.rc)
  endforeach()
endif()

set(ZV_WINDOWS_TEXT ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake)
set(texts)
function(zv_windows_text in out)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${in} -DOUT=${out} ${ARGN} -P ${ZV_WINDOWS_TEXT}
    DEPENDS ${in} ${ZV_WINDOWS_TEXT} VERBATIM)
  set(texts ${texts} ${out} PARENT_SCOPE)
endfunction()

set(doc ${CMAKE_CURRENT_BINARY_DIR}/windows-doc)
foreach(page zvpack.1 zvunpack.1 zvfind.1 zvdb.5)
  string(REGEX REPLACE "\\.[0-9]$" ".txt" name ${page})
  zv_windows_text(${PROJECT_BINARY_DIR}/man/${page} ${doc}/doc/${name} -DGROFF=${ZV_GROFF})
endforeach()
# The library's manual zvdb(3), beside the format's zvdb.txt.
zv_windows_text(${PROJECT_BINARY_DIR}/man/zvdb.3 ${doc}/doc/libzvdb.txt -DGROFF=${ZV_GROFF})
zv_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${doc}/LICENSE.txt)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README-windows.txt README-windows.txt @ONLY)
zv_windows_text(${PROJECT_BINARY_DIR}/README-windows.txt ${doc}/README.txt)
add_custom_target(windows_doc ALL DEPENDS ${texts})

install(FILES ${doc}/LICENSE.txt ${doc}/README.txt DESTINATION .)
install(DIRECTORY ${doc}/doc DESTINATION .)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "Seed 23052635 maintainers")
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "/out/")
include(CPack)
