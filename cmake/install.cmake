# What `cmake --install` puts where (and, through cmake/package.cmake, what
# the Debian package holds): the intro, the capture program under its
# installed name, the desktop entry, icons, AppStream metadata, manual pages
# and the package's copyright, changelog and the party's information file.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Full RELRO for what is installed; the rest of the build is left as it is.
target_link_options(quorvel PRIVATE -Wl,-z,relro -Wl,-z,now)
target_link_options(quorvel_capture PRIVATE -Wl,-z,relro -Wl,-z,now)

install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The build tree keeps quorvel_capture (tests and the README use it); the
# installed program carries the conventional name.
install(TARGETS quorvel_capture RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(CODE "file(RENAME
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorvel_capture\"
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorvel-capture\")")

install(FILES ${CMAKE_SOURCE_DIR}/assets/desktop/quorvel.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/desktop/org.quorvel.invitation.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${CMAKE_BINARY_DIR}/assets/quorvel_${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quorvel.png)
endforeach()

# Manual pages and the changelog go in compressed, without a time stamp, so
# that the package is the same on every build.
find_program(QUORVEL_GZIP gzip REQUIRED)
set(QUORVEL_INSTALL_DOCS)
foreach(page quorvel quorvel-capture)
  set(QUORVEL_VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_SOURCE_DIR}/assets/man/${page}.6 ${CMAKE_BINARY_DIR}/man/${page}.6 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.6.gz
    COMMAND ${QUORVEL_GZIP} -9 -n -f -k ${CMAKE_BINARY_DIR}/man/${page}.6
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.6 VERBATIM)
  list(APPEND QUORVEL_INSTALL_DOCS ${CMAKE_BINARY_DIR}/man/${page}.6.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${QUORVEL_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/assets/package/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/package/changelog)
list(APPEND QUORVEL_INSTALL_DOCS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_target(install_docs ALL DEPENDS ${QUORVEL_INSTALL_DOCS})
# quorvel.nfo: the party's information file, the same as in the Windows release.
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.gz ${CMAKE_SOURCE_DIR}/assets/package/copyright
  ${CMAKE_SOURCE_DIR}/assets/package/quorvel.nfo DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
