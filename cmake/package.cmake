# The Debian package, made by CPack from the install rules (`make package`,
# or `cpack` in the build directory): build/quorvel_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Quorvel 2002 organisers <orga@vellmo.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audiovisual invitation intro for a demo party")
set(CPACK_PACKAGE_DESCRIPTION
"The Quorvel 2002 invitation is a three-minute audiovisual intro that
announces the Quorvel 2002 demoscene party. Locked to a tracker module built
into the program, it shows a title picture, scrolling clouds, a wire sphere
that jolts on the beat, eight pages of invitation text and a logo, full
screen or in a window (quorvel --window).

The package also holds quorvel-capture, which records the show frame by
frame as PNG frames, a WAV soundtrack or a video.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries it needs, as dpkg-shlibdeps works them out from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_games_layout.cmake)
include(CPack)

# The package round trip in the test suite: build, lintian, install with
# apt-get, run from /usr/bin, remove, nothing left. It installs into the
# machine it runs on, so it has a label of its own.
add_test(NAME package_round_trip
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/round_trip.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
          ${CMAKE_SOURCE_DIR}/tests/tools/golden_hashes.txt)
add_test(NAME package_install_tree
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/install_tree.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
set_tests_properties(package_round_trip package_install_tree PROPERTIES
  LABELS package TIMEOUT 600 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
