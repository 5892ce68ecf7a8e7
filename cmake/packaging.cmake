# What `cmake --install` puts under the prefix, and the packages that CPack
# makes from it: a .deb on Linux, a .zip for Windows. The version of both, of
# the man page and of `obxtodxf --version` is the project version.

include(GNUInstallDirs)

# The man page gets the version on its .TH line and is gzipped, as man finds
# it. It is made at configure time; editing the page reruns CMake.
set(man_source ${PROJECT_SOURCE_DIR}/doc/obxtodxf.1)
set(man_page ${PROJECT_BINARY_DIR}/man/obxtodxf.1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${man_source})
file(READ ${man_source} man_text)
set(man_title [[.TH OBXTODXF 1 "" "obxtodxf"]])
string(FIND "${man_text}" "${man_title}" man_title_at)
if(man_title_at LESS 0)
  message(FATAL_ERROR "doc/obxtodxf.1 must have the line ${man_title} ...")
endif()
string(REPLACE "${man_title}" ".TH OBXTODXF 1 \"\" \"obxtodxf ${PROJECT_VERSION}\""
       man_text "${man_text}")
file(WRITE ${man_page} "${man_text}")
if(NOT WIN32)
  # -n leaves the time and name out, so the same page gives the same bytes.
  execute_process(COMMAND gzip -9nc ${man_page} OUTPUT_FILE ${man_page}.gz COMMAND_ERROR_IS_FATAL ANY)
endif()

if(WIN32)
  # A folder to unpack anywhere: the program and its README.
  install(TARGETS obxtodxf RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
else()
  install(TARGETS obxtodxf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME obxtodxf)
set(CPACK_PACKAGE_VENDOR "obxtodxf developers")
set(CPACK_PACKAGE_CONTACT "obxtodxf developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert Ombrix plot files (.obx) into DXF drawings")
set(CPACK_PACKAGE_DESCRIPTION
    "obxtodxf reads a plot file of HP-GL commands, as the Ombrix product writes\n"
    "it with its AUTOCAD configuration, and writes a DXF drawing of LINE, ARC\n"
    "and TEXT entities with one layer per pen, exact to the byte.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # obxtodxf_VERSION_ARCH.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from dpkg-shlibdeps
endif()
include(CPack)

# The page renders without a single warning (groff prints them and exits 0).
if(OBXTODXF_TESTS)
  add_test(NAME ManPage COMMAND groff -ww -man -z ${man_page})
  set_tests_properties(ManPage PROPERTIES FAIL_REGULAR_EXPRESSION ".")
endif()
