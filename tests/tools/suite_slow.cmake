# The capture program's frame loop and clock live in tools/capture.
target_link_libraries(${name} PRIVATE quorvel_capture_core)
# Some cases run the built program itself.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools/capture_run.cpp)
add_dependencies(${name} quorvel_capture)
