# The end-to-end runs start the real intro and watch it through a preloaded
# shim; the intro and the shim are built first.
add_library(quorvel_e2e_trace SHARED ${CMAKE_CURRENT_SOURCE_DIR}/e2e/trace_shim.cpp)
target_link_libraries(quorvel_e2e_trace PRIVATE PkgConfig::SDL2 ${CMAKE_DL_LIBS})
target_sources(${name} PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/intro_run.cpp ${CMAKE_CURRENT_SOURCE_DIR}/e2e/show_replay.cpp)
target_link_libraries(${name} PRIVATE quorvel_capture_core)
add_dependencies(${name} quorvel quorvel_e2e_trace)
target_compile_definitions(${name} PRIVATE
  QUORVEL_INTRO_PATH="$<TARGET_FILE:quorvel>"
  QUORVEL_TRACE_SHIM_PATH="$<TARGET_FILE:quorvel_e2e_trace>")
# The sound-server runs record the sink's monitor through libpulse.
pkg_check_modules(QUORVEL_PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
target_sources(${name} PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/monitor_recorder.cpp ${CMAKE_CURRENT_SOURCE_DIR}/e2e/pause_detector.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/pause_rule.cpp ${CMAKE_CURRENT_SOURCE_DIR}/e2e/pipe_ear.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wine_underflow.cpp ${CMAKE_CURRENT_SOURCE_DIR}/e2e/song_in_recording.cpp)
target_link_libraries(${name} PRIVATE PkgConfig::QUORVEL_PULSE_SIMPLE)
# The focus test runs under openbox, on a server of its own.
pkg_check_modules(QUORVEL_E2E_X11 REQUIRED IMPORTED_TARGET x11 xext)
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/display/display_x11.cpp)
# The Windows build under Wine is watched from the X server (MIT-SHM).
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/screen_grabber.cpp)
target_link_libraries(${name} PRIVATE PkgConfig::QUORVEL_E2E_X11)
add_test(NAME ${name}_openbox COMMAND ${QUORVEL_XVFB} $<TARGET_FILE:${name}>)
set_tests_properties(${name}_openbox PROPERTIES LABELS "${label}" TIMEOUT 300 RUN_SERIAL TRUE
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  ENVIRONMENT "QUORVEL_XVFB_WM=openbox;GTEST_FILTER=IntroUnderWindowManager*")
