# Debian package of the program, the practice server, the desktop entry, the icon, the manual
# and the man pages: `cpack -G DEB` in a build folder (scripts/package does it and checks it).

# tm_install_gzipped(file destination)
# Installs a copy of the file compressed the way Debian wants its man pages and changelogs:
# gzip -9 without the name or time stamp, so that the same text makes the same bytes.
function(tm_install_gzipped source destination)
  get_filename_component(name "${source}" NAME)
  set(staged "${CMAKE_CURRENT_BINARY_DIR}/gzipped/${name}")
  add_custom_command(OUTPUT "${staged}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${staged}"
    COMMAND gzip -9nf "${staged}"
    DEPENDS "${source}"
    COMMENT "Compressing ${name}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS "${staged}.gz")
  install(FILES "${staged}.gz" DESTINATION "${destination}")
endfunction()

if(TALLOWMERE_LOGIC_ONLY)
  return()
endif()

set(TALLOWMERE_PACKAGE_MAINTAINER "Tallowmere developers <tallowmere@users.noreply.example>"
    CACHE STRING "Maintainer field of the Debian package")

# The changelog's newest entry names the version; a package whose two disagree would be
# refused by lintian, so the build stops here instead.
set(changelog "${PROJECT_SOURCE_DIR}/data/debian/changelog")
file(STRINGS "${changelog}" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tallowmere \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/debian/changelog starts with \"${newest}\": "
                      "its newest entry must be for version ${PROJECT_VERSION}")
endif()
install(FILES "${PROJECT_SOURCE_DIR}/data/debian/copyright" DESTINATION share/doc/tallowmere)
tm_install_gzipped("${changelog}" share/doc/tallowmere)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tallowmere)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tallowmere developers")
set(CPACK_PACKAGE_CONTACT "${TALLOWMERE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Whatever the umask of the machine that builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's X11 and Wayland platform plugins are only recommended by libqt6gui6; without them
# the window cannot open. The SVG plugins draw the window icon. The SQLite driver is a plugin
# that dpkg-shlibdeps cannot see; without it the player history stays off. libcurl is
# loaded when the first game log is read, so dpkg-shlibdeps cannot see it either. The
# PostgreSQL driver serves only a team database on a server.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite, libcurl4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6svg6, libqt6sql6-psql")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "administer Call of Duty 2 dedicated servers over rcon")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tallowmere is a desktop tool for administering Call of Duty 2 dedicated servers
from another machine over the game's UDP rcon protocol: console commands and
their answers, the player list with kick, ban, temporary ban and private
message, maps and a temporary rotation, game modes and their limits, server
settings, weapons, configuration files on the server, and a timed cycle of
broadcast messages.

The package also holds tallowmere-practice-server, a local stand-in that
answers like the game's dedicated server, to try the tool without a live one.")

include(CPack)
