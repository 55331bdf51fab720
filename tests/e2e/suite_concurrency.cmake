# The ThreadSanitizer run starts the intro of the same build under its own Xvfb.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/intro_run.cpp)
add_dependencies(${name} quorvel)
target_compile_definitions(${name} PRIVATE
  QUORVEL_INTRO_PATH="$<TARGET_FILE:quorvel>" QUORVEL_TRACE_SHIM_PATH="")
