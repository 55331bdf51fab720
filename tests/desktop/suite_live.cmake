# Desktops beyond a bare X screen, each entry on its own server: an X screen
# divided into two RandR monitors, and a Wayland compositor (weston) in an
# Xvfb. The tests read the screen back through Xlib.
pkg_check_modules(QUORVEL_XRANDR REQUIRED IMPORTED_TARGET x11 xrandr)
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/display/display_x11.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/desktop/randr_monitors.cpp)
target_link_libraries(${name} PRIVATE PkgConfig::QUORVEL_XRANDR)
target_compile_definitions(${name} PRIVATE QUORVEL_INTRO_PATH="$<TARGET_FILE:quorvel>")
add_dependencies(${name} quorvel)
set_tests_properties(${name} PROPERTIES TIMEOUT 300
  ENVIRONMENT "QUORVEL_XVFB_SCREEN=1600x480x24;GTEST_FILTER=TwoMonitors*")
add_test(NAME ${name}_wayland COMMAND ${QUORVEL_XVFB} $<TARGET_FILE:${name}>)
set_tests_properties(${name}_wayland PROPERTIES LABELS "${label}" TIMEOUT 300 RUN_SERIAL TRUE
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  ENVIRONMENT "QUORVEL_XVFB_SCREEN=1024x600x24;QUORVEL_XVFB_WM=weston;GTEST_FILTER=Wayland*")
