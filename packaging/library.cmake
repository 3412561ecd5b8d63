# libzvdb installed for programs outside the project: the headers, the
# shared library (libzvdb.so.1 and its libzvdb.so link) and the static one,
# zvdb.pc for pkg-config, and a CMake package so that find_package(zvdb)
# gives the targets zvdb::zvdb (shared) and zvdb::zvdb_static.
#
# The files fall into the components that the Debian packages take: the
# shared library alone (libzvdb1), and what a program is built with
# (libzvdb-dev).
include(CMakePackageConfigHelpers)

set(ZV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zvdb)
set_target_properties(zvdb_static PROPERTIES EXPORT_NAME zvdb_static)

install(TARGETS zvdb EXPORT zvdbTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libzvdb1
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libzvdb1 NAMELINK_COMPONENT libzvdb-dev
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libzvdb-dev)
install(TARGETS zvdb_static EXPORT zvdbTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libzvdb-dev)
install(FILES ${PROJECT_SOURCE_DIR}/include/zvdb.h ${PROJECT_SOURCE_DIR}/include/zvdb.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT libzvdb-dev)

install(EXPORT zvdbTargets NAMESPACE zvdb:: DESTINATION ${ZV_CMAKE_DIR} COMPONENT libzvdb-dev)
file(WRITE ${PROJECT_BINARY_DIR}/zvdbConfig.cmake
     "# zvdb: find_package(zvdb) gives zvdb::zvdb (libzvdb shared; on Windows\n"
     "# it defines ZVDB_SHARED for the DLL) and zvdb::zvdb_static (libzvdb.a).\n"
     "include(\"\${CMAKE_CURRENT_LIST_DIR}/zvdbTargets.cmake\")\n")
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zvdbConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zvdbConfig.cmake ${PROJECT_BINARY_DIR}/zvdbConfigVersion.cmake
        DESTINATION ${ZV_CMAKE_DIR} COMPONENT libzvdb-dev)

# zvdb.pc finds the prefix from where it lies (pkg-config's ${pcfiledir}),
# so that it holds wherever the files are installed or unpacked: under
# `cmake --install --prefix`, CPack's /usr, or a tarball's folder. The
# library needs nothing beyond the C library, so a static link needs no
# more than -lzvdb either.
if(WIN32)
  set(ZV_PC_CFLAGS " -DZVDB_SHARED")  # the DLL; libzvdb.a is linked without it
else()
  set(ZV_PC_CFLAGS "")
endif()
file(RELATIVE_PATH ZV_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" ZV_PC_PREFIX "${ZV_PC_PREFIX}")
set(ZV_PC_PREFIX "\${pcfiledir}/${ZV_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/zvdb.pc.in ${PROJECT_BINARY_DIR}/zvdb.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zvdb.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT libzvdb-dev)
