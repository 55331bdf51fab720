# The capture program's frame loop and clock live in tools/capture.
target_link_libraries(${name} PRIVATE quorvel_capture_core)
