# SPDX-License-Identifier: MIT
# Libraries the sysop's tool can use when the system has them. The door itself links none.
#
# libzip: lets `keldrun-admin import-uls` read the weekly licence dump straight from its zip
# archive (Debian: libzip-dev and pkg-config). Without it the tool reads unpacked directories.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(LIBZIP QUIET IMPORTED_TARGET libzip)
endif()
if(LIBZIP_FOUND)
  message(STATUS "keldrun-admin: zip archives read with libzip ${LIBZIP_VERSION}")
  target_link_libraries(keldrun_tools PUBLIC PkgConfig::LIBZIP)
  target_compile_definitions(keldrun_tools PUBLIC KELDRUN_HAVE_LIBZIP=1)
else()
  message(STATUS "keldrun-admin: libzip not found; import-uls reads unpacked directories only")
endif()
