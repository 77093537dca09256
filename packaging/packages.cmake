# CPack: `cpack -G DEB` in a build folder configured with
# -DCMAKE_INSTALL_PREFIX=/usr makes the two Debian packages.
#   kt246         component runtime: the programs, the library, TECSET's desktop
#                 entry, icons and metainfo, the manual pages
#   libkt246-dev  component development: kt246.h, kt246.pc, the CMake package,
#                 the development link

# Each package carries its copyright file and its changelog.
configure_file(debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
                   COMMAND gzip -9nkf changelog
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog.in
                   WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/debian)
add_custom_target(kt246-debian-changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)

set(package_of_runtime kt246)
set(package_of_development libkt246-dev)
foreach(component runtime development)
  set(package ${package_of_${component}})
  install(FILES debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  # Lintian reads its overrides from /usr only; a build for another prefix leaves them out.
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/debian/${package}.lintian-overrides)
    install(FILES debian/${package}.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME ${package} COMPONENT ${component})
  endif()
endforeach()

set(CPACK_PACKAGE_NAME kt246)
set(CPACK_PACKAGE_VENDOR "KT246 maintainers")
set(CPACK_PACKAGE_CONTACT "${KT246_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime development)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KT246_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME kt246)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION electronics)
# The dependencies come from the binaries; TECSET's form font is a data file.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers
                                               ${CMAKE_CURRENT_SOURCE_DIR}/debian/symbols)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/debian/without-ldconfig-calls.cmake)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
"setup program, tools and library for the KT246 rev D TEC controller
The KT246 rev D thermoelectric (TEC) temperature controller board hangs on
a serial line at 9600 baud. This package holds:
 - TECSET, the technician's setup program: one window with every
   controller setting, factory defaults and their verification, and live
   sampling with a data log;
 - kt246, a command-line tool that reads, writes and watches the
   controller's registers;
 - kt246-sim, a simulated controller on a pseudo-terminal, to try
   everything without the board;
 - libkt246.so.1, a small C library for other programs.
")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkt246-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "kt246 (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
"development files for the KT246 rev D TEC controller library
The library gives C programs serial access to the KT246 rev D thermoelectric
(TEC) temperature controller: opencom, closecom, getcomval, setint and
getecode. This package holds the header kt246.h, the pkg-config file
kt246.pc and the CMake package that find_package(kt246) reads, which gives
the target kt246::kt246.
")

include(CPack)
