# The Debian package python3-zvdb (cpack -G DEB), beside the others: the
# module for Debian's Python, of the version it was built for, in
# /usr/lib/python3/dist-packages/zvdb. Included by packaging/cpack.cmake
# where python/CMakeLists.txt built the module.
list(APPEND CPACK_COMPONENTS_ALL python3-zvdb)
set(CPACK_DEBIAN_PYTHON3-ZVDB_PACKAGE_NAME python3-zvdb)
set(CPACK_DEBIAN_PYTHON3-ZVDB_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON3-ZVDB_PACKAGE_DEPENDS "python3 (>= ${ZV_PYTHON_VERSION}~), python3 (<< ${ZV_PYTHON_NEXT_VERSION})")
set(CPACK_DEBIAN_PYTHON3-ZVDB_DESCRIPTION "read and write word database files in Python
${ZV_LIBRARY_DESCRIPTION}
.
This package holds the Python module zvdb: libzvdb compiled in, with a
word set for a game's questions (crossword patterns, anagrams, racks).")
