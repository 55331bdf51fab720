# The rule that tells a pause of the whole machine from a fault, on made-up traces.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/pause_rule.cpp)
