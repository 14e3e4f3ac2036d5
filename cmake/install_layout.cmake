# Where `cmake --install` puts things, in the GNU layout: the door and the sysop's tool in
# bin, the catalogues and example configuration in share/keldrun, the guides in
# share/doc/keldrun, the manual pages keldrun(8) and keldrun-admin(8) in share/man/man8.
include(GNUInstallDirs)

install(TARGETS keldrun keldrun-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/catalogues/ DESTINATION ${CMAKE_INSTALL_DATADIR}/keldrun/catalogues)
install(DIRECTORY data/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/keldrun/examples)
file(GLOB KELDRUN_GUIDES CONFIGURE_DEPENDS docs/*.md)
install(FILES README.md ${KELDRUN_GUIDES} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES man/keldrun.8 man/keldrun-admin.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
