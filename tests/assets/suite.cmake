# The font builder's reader is tested here too; it is a tool, not part of the engine.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/font_builder/font_source.cpp)
