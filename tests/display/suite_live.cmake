# The live display tests read the screen back through Xlib, on a screen of
# exactly the window's logical size so the picture is compared unscaled; a
# second entry runs the one test that needs a wider screen.
pkg_check_modules(QUORVEL_X11 REQUIRED IMPORTED_TARGET x11 xfixes)
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/display/display_x11.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/display/window_x11.cpp)
target_link_libraries(${name} PRIVATE PkgConfig::QUORVEL_X11)
target_compile_definitions(${name} PRIVATE QUORVEL_INTRO_PATH="$<TARGET_FILE:quorvel>")
add_dependencies(${name} quorvel)
set_tests_properties(${name} PROPERTIES
  ENVIRONMENT "QUORVEL_XVFB_SCREEN=640x480x24;GTEST_FILTER=-*WideScreen*:WindowedLive.*")
add_test(NAME ${name}_wide COMMAND ${QUORVEL_XVFB} $<TARGET_FILE:${name}>)
set_tests_properties(${name}_wide PROPERTIES LABELS "${label}" TIMEOUT 300 RUN_SERIAL TRUE
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  ENVIRONMENT "QUORVEL_XVFB_SCREEN=800x480x24;GTEST_FILTER=*WideScreen*")
# `--window` under a window manager, on a screen larger than the window.
add_test(NAME ${name}_window COMMAND ${QUORVEL_XVFB} $<TARGET_FILE:${name}>)
set_tests_properties(${name}_window PROPERTIES LABELS "${label}" TIMEOUT 300 RUN_SERIAL TRUE
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  ENVIRONMENT "QUORVEL_XVFB_SCREEN=1024x768x24;GTEST_FILTER=WindowedLive.*")
# The same tests under a real window manager: the full-screen window must
# still cover the screen with nothing on top, take and give back the focus,
# keep its dialog above it and end on a key or a close request.
add_test(NAME ${name}_openbox COMMAND ${QUORVEL_XVFB} $<TARGET_FILE:${name}>)
set_tests_properties(${name}_openbox PROPERTIES LABELS "${label}" TIMEOUT 300 RUN_SERIAL TRUE
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  ENVIRONMENT "QUORVEL_XVFB_SCREEN=640x480x24;QUORVEL_XVFB_WM=openbox;GTEST_FILTER=-*WideScreen*:WindowedLive.*")
