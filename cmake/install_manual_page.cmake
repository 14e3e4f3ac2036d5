# SPDX-License-Identifier: MIT
# Installs one manual page at install time: the paths it names under /usr/bin/ and /usr/share/
# become those of the prefix it is installed under (so that `cmake --install --prefix X`
# and the package under /usr each name their own files), and it is compressed with gzip -9n
# (no name or time stamp in the archive, so that two installs give the same bytes).
# Run as: cmake -DSOURCE=... -DDESTINATION=... -DBINDIR=... -DDATADIR=... -P this file.
file(READ "${SOURCE}" text)
string(REPLACE "/usr/bin/" "${BINDIR}/" text "${text}")
string(REPLACE "/usr/share/" "${DATADIR}/" text "${text}")
get_filename_component(name "${SOURCE}" NAME)
set(prepared "${DESTINATION}/${name}")
file(MAKE_DIRECTORY "${DESTINATION}")
file(WRITE "${prepared}" "${text}")
execute_process(COMMAND gzip -9nf "${prepared}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip of ${prepared} failed")
endif()
message(STATUS "Installing: ${prepared}.gz")
