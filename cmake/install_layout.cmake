# SPDX-License-Identifier: MIT
# Where `cmake --install` puts things, in the GNU layout: the door and the sysop's tool in
# bin, the catalogues and example configuration in share/keldrun, the guides in
# share/doc/keldrun, the manual pages keldrun(8) and keldrun-admin(8) in share/man/man8.
include(GNUInstallDirs)

install(TARGETS keldrun keldrun-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/catalogues/ DESTINATION ${CMAKE_INSTALL_DATADIR}/keldrun/catalogues)
install(DIRECTORY data/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/keldrun/examples)
install(FILES README.md docs/architecture.md docs/loading-real-data.md docs/sysop-guide.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The manual pages name the packaged paths (/usr/bin, /usr/share); each is installed with the
# paths of the prefix it is installed under, compressed.
foreach(page keldrun.8 keldrun-admin.8)
  install(CODE "execute_process(COMMAND \${CMAKE_COMMAND}
      -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/man/${page}
      \"-DDESTINATION=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man8\"
      \"-DBINDIR=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
      \"-DDATADIR=\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\"
      -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/install_manual_page.cmake
    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"installing ${page} failed\")
    endif()")
endforeach()
