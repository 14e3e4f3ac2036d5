# SPDX-License-Identifier: MIT
# `cpack` in a build directory makes a Debian package of what `cmake --install` installs,
# under /usr, with its copyright file and changelog, the binaries stripped and their debug
# symbols in a package of their own (keldrun-dbgsym). The door is static; the package's
# dependencies are those of keldrun-admin, found by dpkg-shlibdeps (Debian: dpkg-dev).
set(KELDRUN_PACKAGE_MAINTAINER "KELDRUN developers <keldrun@example.org>"
    CACHE STRING "Maintainer field of the Debian package (Name <address>)")

# The package's copyright file (machine-readable format) and its changelog, compressed the
# way Debian wants it (gzip -9n: no name, no time stamp).
install(FILES packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What lintian is told to accept, and why (the file says): the door is static by design.
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME keldrun)
install(CODE "
  set(doc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  file(MAKE_DIRECTORY \"\${doc}\")
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog \"\${doc}/changelog.Debian\" COPYONLY)
  execute_process(COMMAND gzip -9nf \"\${doc}/changelog.Debian\" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR \"gzip of the changelog failed\")
  endif()
  message(STATUS \"Installing: \${doc}/changelog.Debian.gz\")")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keldrun)
set(CPACK_PACKAGE_VENDOR "KELDRUN developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "call-sign directory door for bulletin-board systems")
set(CPACK_PACKAGE_DESCRIPTION
    "KELDRUN is a call-sign directory door for bulletin-board systems. The board\n\
starts the door once for every line a user types. Users look up amateur radio\n\
stations by call sign, by name, by ZIP or postal code, or by state and city.\n\
keldrun-admin builds and checks the directory from a records file or from the\n\
licence lists of the United States and Canada, and runs door sessions at the\n\
terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The Debian revision of this packaging of the version, as packaging/changelog's first entry.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# The binaries are stripped by the debug-symbol split (objcopy), which needs them unstripped
# (so no CPACK_STRIP_FILES): their debug symbols go to keldrun-dbgsym, found by build ID.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELDRUN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "man-db")

include(CPack)
