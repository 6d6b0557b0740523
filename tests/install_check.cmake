# Installs the build into a scratch prefix and checks that the program, the
# practice server, the desktop entry, the icon, the manual, the man pages and the
# package's copyright and changelog land where a desktop and Debian look for them.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f bin/tallowmere bin/tallowmere-practice-server share/applications/tallowmere.desktop
          share/icons/hicolor/scalable/apps/tallowmere.svg share/doc/tallowmere/manual.html
          share/doc/tallowmere/copyright share/doc/tallowmere/changelog.gz
          share/man/man1/tallowmere.1.gz share/man/man1/tallowmere-practice-server.1.gz)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "missing after install: ${f}")
  endif()
endforeach()
file(READ "${PREFIX}/share/applications/tallowmere.desktop" desktop)
if(NOT desktop MATCHES "Exec=tallowmere" OR NOT desktop MATCHES "Icon=tallowmere")
  message(FATAL_ERROR "the desktop entry does not start the program with its icon")
endif()
# gzip -9n: no name (flags 0), no time stamp (bytes 4-7 zero), best compression (XFL 2).
foreach(f share/doc/tallowmere/changelog.gz share/man/man1/tallowmere.1.gz)
  file(READ "${PREFIX}/${f}" head LIMIT 9 HEX)
  if(NOT head MATCHES "^1f8b08000000000002")
    message(FATAL_ERROR "${f} is not compressed with gzip -9n: ${head}")
  endif()
endforeach()
message(STATUS "install layout ok")
