# The live display tests read the screen back through Xlib, on a screen of
# exactly the window's logical size so the picture is compared unscaled.
pkg_check_modules(QUORVEL_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(${name} PRIVATE PkgConfig::QUORVEL_X11)
set_tests_properties(${name} PROPERTIES ENVIRONMENT "QUORVEL_XVFB_SCREEN=640x480x24")
target_compile_definitions(${name} PRIVATE QUORVEL_INTRO_PATH="$<TARGET_FILE:quorvel>")
add_dependencies(${name} quorvel)
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/display/display_x11.cpp)
