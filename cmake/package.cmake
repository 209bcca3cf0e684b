# The Debian package: cpack -G DEB in the build directory (after cmake/install.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# A packager gives their own: -DKESTREL_MAINTAINER="Name <address>". The default's
# address is in a domain reserved never to deliver mail, so that the field has the form
# Debian's tools ask for without naming a real mailbox.
set(KESTREL_MAINTAINER "KESTREL <kestrel@kestrel.invalid>" CACHE STRING
    "Maintainer field of the Debian package and its change log (Name <address>)")
set(CPACK_PACKAGE_CONTACT "${KESTREL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "global edit and maintenance of youth sports league records")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KESTREL is the global-edit and maintenance utility of a suite of\n\
full-screen text-mode programs that keep the records of a youth sports\n\
organisation (its charter, leagues, teams, adult volunteers, players and\n\
sponsors) in fixed-length binary record files with sorted index files.\n\
It reindexes all files, changes one field in every tagged record,\n\
recalculates league ages, sets fees from an age-group schedule, clears\n\
season figures and prints field lists, on an 80x25 text screen drawn on\n\
today's terminals.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The libraries the programs link, with the lowest versions that provide every symbol
# they use (the package test checks these against what the binaries need).
if(KESTREL_STATIC_LIBSTDCXX)
  # The C++ run-time linked in calls newer C library entries (arc4random, _dl_find_object).
  set(kestrel_depends "libc6 (>= 2.36)" "libtinfo6 (>= 6)")
else()
  set(kestrel_depends "libc6 (>= 2.34)" "libgcc-s1 (>= 3.0)"
      "libstdc++6 (>= 12)" "libtinfo6 (>= 6)")
endif()
if(KESTREL_SANITIZE)
  # A sanitizer build's programs need the sanitizer run-times as well.
  list(APPEND kestrel_depends "libasan8" "libubsan1 (>= 8)")
endif()
list(JOIN kestrel_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# The print client is loaded when the printer is first used (print/unix/print_client.cpp),
# not linked: without it the program runs and only printing finds no printer, so it is
# recommended rather than depended on.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcups2 (>= 1.4.0)")

# The package's change log, compressed as Debian keeps it.
set(changelog ${PROJECT_BINARY_DIR}/debian/changelog)
configure_file(${PROJECT_SOURCE_DIR}/docs/debian/changelog.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${GZIP_PROGRAM} -9nc ${changelog} > ${changelog}.gz
  DEPENDS ${changelog} VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
