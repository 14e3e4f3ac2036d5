# `cpack` in a build directory makes a Debian package of what `cmake --install` installs,
# under /usr. The door is static; the package's dependencies are those of keldrun-admin,
# found by dpkg-shlibdeps (Debian: dpkg-dev).
set(KELDRUN_PACKAGE_MAINTAINER "KELDRUN authors <keldrun@localhost>"
    CACHE STRING "Maintainer field of the Debian package (Name <address>)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keldrun)
set(CPACK_PACKAGE_VENDOR "the KELDRUN authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "call-sign directory door for bulletin-board systems")
set(CPACK_PACKAGE_DESCRIPTION
    "KELDRUN is a call-sign directory door for bulletin-board systems. The board starts the\n\
door once for every line a user types. Users look up amateur radio stations by call sign,\n\
by name, by ZIP or postal code, or by state and city. keldrun-admin builds and checks the\n\
directory from a records file or from the licence lists of the United States and Canada,\n\
and runs door sessions at the terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KELDRUN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "man-db")

include(CPack)
