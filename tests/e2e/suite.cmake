# The rules that tell a pause of the whole machine, and a gap of Wine's own
# sound layer, from a fault, and how the song is found in a recording, on
# made-up traces.
target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/pause_rule.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/e2e/wine_underflow.cpp ${CMAKE_CURRENT_SOURCE_DIR}/e2e/song_in_recording.cpp)
