# Run by CPack on the staging folder before it packs: each Debian package
# gets its man pages and changelog gzipped with -9n, as Debian's policy
# wants, and /usr/share/doc/PACKAGE with the copyright file and the
# changelog, and lintian's overrides where it has any; its licence only in
# the copyright file (lintian takes a LICENSE beside it as an extra licence
# file). The other packages keep the
# files as `cmake --install` puts them.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# Every file and folder that this script makes gets its mode here, never
# from the source tree (a tarball extracted as root keeps its 0664) nor
# from the umask: 0644 and 0755, as in what `cmake --install` installs.
set(zv_file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(zv_folder_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Makes the folder dir under root, it and each folder between them 0755.
function(zv_folder root dir)
  file(MAKE_DIRECTORY ${dir})
  while(NOT dir STREQUAL root)
    file(CHMOD ${dir} PERMISSIONS ${zv_folder_mode})
    get_filename_component(dir ${dir} DIRECTORY)
  endwhile()
endfunction()

function(zv_gzip file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endfunction()

# One staging folder per package, named after its component (which is the
# package's name).
foreach(package IN LISTS CPACK_COMPONENTS_ALL)
  set(root ${CPACK_TEMPORARY_DIRECTORY}/${package}${CPACK_PACKAGING_INSTALL_PREFIX})
  if(NOT IS_DIRECTORY ${root})
    message(FATAL_ERROR "no staging folder ${root} for the package ${package}")
  endif()
  file(GLOB pages ${root}/${CPACK_ZV_MAN_DIR}/man*/*)
  foreach(page IN LISTS pages)
    if(NOT page MATCHES "\\.gz$")
      zv_gzip(${page})
    endif()
  endforeach()

  set(doc ${root}/${CPACK_ZV_DATA_DIR}/doc/${package})
  file(REMOVE ${doc}/LICENSE)
  zv_folder(${root} ${doc})
  file(COPY ${CPACK_ZV_COPYRIGHT} ${CPACK_ZV_CHANGELOG} DESTINATION ${doc} FILE_PERMISSIONS ${zv_file_mode})
  zv_gzip(${doc}/changelog)

  # What lintian is to pass over in this package, and why (the file says).
  set(overrides ${CPACK_ZV_PACKAGING_DIR}/${package}/lintian-overrides)
  if(EXISTS ${overrides})
    zv_folder(${root} ${root}/${CPACK_ZV_DATA_DIR}/lintian/overrides)
    configure_file(${overrides} ${root}/${CPACK_ZV_DATA_DIR}/lintian/overrides/${package} COPYONLY
                   FILE_PERMISSIONS ${zv_file_mode})
  endif()
endforeach()
