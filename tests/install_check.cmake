# Installs the build into a scratch prefix and checks that the program, the
# practice server, the desktop entry, the icon and the manual land where a
# desktop looks for them.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(f bin/tallowmere bin/tallowmere-practice-server share/applications/tallowmere.desktop
          share/icons/hicolor/scalable/apps/tallowmere.svg share/doc/tallowmere/manual.html)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "missing after install: ${f}")
  endif()
endforeach()
file(READ "${PREFIX}/share/applications/tallowmere.desktop" desktop)
if(NOT desktop MATCHES "Exec=tallowmere" OR NOT desktop MATCHES "Icon=tallowmere")
  message(FATAL_ERROR "the desktop entry does not start the program with its icon")
endif()
message(STATUS "install layout ok")
