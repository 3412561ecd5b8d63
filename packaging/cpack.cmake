# Packages: `cpack -G DEB` in the build folder makes three Debian packages,
# one per component of the install: zvtools (the programs, their pages and
# the format's), libzvdb1 (the shared library) and libzvdb-dev (what a
# program is built against libzvdb with). `cpack -G TGZ` makes one tarball
# of all that `cmake --install` installs.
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
# Each package's description starts with its own synopsis line. CPack
# (3.25) puts CPACK_PACKAGE_DESCRIPTION_SUMMARY before every component's
# description unless it is CPack's default text: so that it is.
set(ZV_PROGRAMS_SUMMARY "pack word lists into a compact word database and back")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/" "/out/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION
    "zvpack reads a word list in UTF-8 or ISO 8859-1, one word or phrase
a line, and writes it as a database of one small file per number of
letters, each entry coded against the entry before it of the same
length. zvunpack prints the entries of one database file back. The round
trip keeps the letters, their case, and the spaces, apostrophes and
hyphens before a letter. zvfind finds the entries of a database that fit
a crossword's pattern, the anagrams of a set of letters and the words of
a rack, and whether a word is an entry.")

# One package per component. The programs link libzvdb statically, so
# zvtools needs no libzvdb1. libzvdb1 has the shlibs file that gives a
# program built against it its dependency, and ldconfig's trigger.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL zvtools libzvdb1 libzvdb-dev)
set(CPACK_DEBIAN_ZVTOOLS_PACKAGE_NAME zvtools)
set(CPACK_DEBIAN_ZVTOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_ZVTOOLS_DESCRIPTION "${ZV_PROGRAMS_SUMMARY}
${CPACK_PACKAGE_DESCRIPTION}")

set(ZV_LIBRARY_DESCRIPTION
    "libzvdb reads and writes the word database files of zvpack and zvunpack
in a program's own memory, exactly as those programs do: an entry read is
the line zvunpack prints, and a writer's bytes are the file zvpack writes.
It needs nothing beyond the C library at run time.")
set(CPACK_DEBIAN_LIBZVDB1_PACKAGE_NAME libzvdb1)
set(CPACK_DEBIAN_LIBZVDB1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBZVDB1_DESCRIPTION "library to read and write word database files
${ZV_LIBRARY_DESCRIPTION}
.
This package holds the shared library.")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBZVDB1_PACKAGE_CONTROL_EXTRA ${ZV_PACKAGING_DIR}/libzvdb1/triggers)
set(CPACK_DEBIAN_LIBZVDB1_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

set(CPACK_DEBIAN_LIBZVDB-DEV_PACKAGE_NAME libzvdb-dev)
set(CPACK_DEBIAN_LIBZVDB-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBZVDB-DEV_PACKAGE_DEPENDS "libzvdb1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LIBZVDB-DEV_DESCRIPTION "library to read and write word database files (development files)
${ZV_LIBRARY_DESCRIPTION}
.
This package holds the headers zvdb.h (C) and zvdb.hpp (C++17), the
static library, zvdb.pc for pkg-config, the CMake package (zvdb::zvdb)
and the manual zvdb(3).")

# The Python module's package, where it is built.
if(ZV_PYTHON_PACKAGE)
  include(${PROJECT_SOURCE_DIR}/python/package.cmake)
endif()

# Debian's policy: man pages and the changelog gzipped with -9n, in the
# staging folder only, so that `cmake --install` still installs plain pages.
set(CPACK_PRE_BUILD_SCRIPTS ${ZV_PACKAGING_DIR}/compress.cmake)
set(CPACK_ZV_CHANGELOG ${ZV_PACKAGING_DIR}/changelog)
set(CPACK_ZV_COPYRIGHT ${ZV_PACKAGING_DIR}/copyright)
set(CPACK_ZV_PACKAGING_DIR ${ZV_PACKAGING_DIR})
set(CPACK_ZV_DATA_DIR ${CMAKE_INSTALL_DATADIR})
set(CPACK_ZV_MAN_DIR ${CMAKE_INSTALL_MANDIR})

include(CPack)
