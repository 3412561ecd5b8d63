# Packages: `cpack -G DEB` and `cpack -G TGZ` in the build folder make a
# Debian package and a tarball of what `cmake --install` installs.
set(ZV_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# The licence, in the doc folder of every install and package: LICENSE as it
# stands, and the copyright file that Debian wants (the Debian package keeps
# only that one, and gets the changelog too).
set(ZV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${ZV_PACKAGING_DIR}/copyright
        DESTINATION ${ZV_DOC_DIR} COMPONENT zvtools)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "Seed 23052635 maintainers")
set(CPACK_PACKAGE_CONTACT
    "Seed 23052635 maintainers <maintainers@users.noreply.c-seed-23052635.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pack word lists into a compact word database and back")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "/out/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION
    "zvpack reads a word list in ISO 8859-1, one word or phrase a line, and
writes it as a database of one small file per number of letters, each
entry coded against the entry before it of the same length. zvunpack
prints the entries of one database file back. The round trip keeps the
letters, their case, and the spaces, apostrophes and hyphens before a
letter.")

# Debian's policy: man pages and the changelog gzipped with -9n, in the
# staging folder only, so that `cmake --install` still installs plain pages.
set(CPACK_PRE_BUILD_SCRIPTS ${ZV_PACKAGING_DIR}/compress.cmake)
set(CPACK_ZV_CHANGELOG ${ZV_PACKAGING_DIR}/changelog)
set(CPACK_ZV_DOC_DIR ${ZV_DOC_DIR})
set(CPACK_ZV_MAN_DIR ${CMAKE_INSTALL_MANDIR})

include(CPack)
