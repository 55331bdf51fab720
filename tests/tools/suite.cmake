# The capture program's frame loop and clock live in tools/capture.
target_link_libraries(${name} PRIVATE quorvel_capture_core)
# Some cases run the built program itself (POSIX processes: those cases are
# left out of the Windows build, see tests/CMakeLists.txt).
if(NOT WIN32)
  target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools/capture_run.cpp)
endif()
add_dependencies(${name} quorvel_capture)
