# Run by CPack on the staging folder before it packs: a Debian package
# gets its man pages and changelog gzipped with -9n, as Debian's policy
# wants, and its licence only in the copyright file (lintian takes a
# LICENSE beside it as an extra licence file). The other packages keep the
# files as `cmake --install` puts them.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

function(zv_gzip file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endfunction()

file(GLOB pages ${root}/${CPACK_ZV_MAN_DIR}/man*/*)
foreach(page IN LISTS pages)
  if(NOT page MATCHES "\\.gz$")
    zv_gzip(${page})
  endif()
endforeach()

file(REMOVE ${root}/${CPACK_ZV_DOC_DIR}/LICENSE)
file(COPY ${CPACK_ZV_CHANGELOG} DESTINATION ${root}/${CPACK_ZV_DOC_DIR})
zv_gzip(${root}/${CPACK_ZV_DOC_DIR}/changelog)
