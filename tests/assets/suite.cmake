# The font and icon builders' readers are tested here too; they are tools, not part of the engine.
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/font_builder/font_source.cpp)
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/icon_builder/icon_source.cpp)
# The music composer's parts are tested here with the module they make.
target_link_libraries(${name} PRIVATE music_composer_core)
target_link_libraries(${name} PRIVATE music_accent_band)
target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/icon_builder/icon_scale.cpp)
# In a cross build the tests start the picture builder through the emulator.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " quorvel_emulator)
  target_compile_definitions(${name} PRIVATE QUORVEL_TOOL_EMULATOR="${quorvel_emulator}")
endif()
