# The Windows resources of an executable: its icon (the icon builder's
# pictures packed into an .ico, the first icon being what Explorer and SDL's
# window class show) and its version information.
#
#   quorvel_windows_resources(<target> <description> <file name>)
enable_language(RC)

set(QUORVEL_ICO ${CMAKE_BINARY_DIR}/assets/quorvel.ico)
set(quorvel_ico_pictures)
foreach(size 16 32 48 64 128 256)
  list(APPEND quorvel_ico_pictures ${CMAKE_BINARY_DIR}/assets/quorvel_${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${QUORVEL_ICO}
  COMMAND ${CMAKE_SOURCE_DIR}/tools/make_ico.sh ${QUORVEL_ICO} ${quorvel_ico_pictures}
  DEPENDS icon_pictures ${quorvel_ico_pictures} ${CMAKE_SOURCE_DIR}/tools/make_ico.sh
  COMMENT "Packing the Windows icon"
  VERBATIM)
add_custom_target(quorvel_ico DEPENDS ${QUORVEL_ICO})

function(quorvel_windows_resources target description file_name)
  set(QUORVEL_RC_DESCRIPTION "${description}")
  set(QUORVEL_RC_FILE_NAME "${file_name}")
  set(QUORVEL_RC_ICON "${QUORVEL_ICO}")
  set(rc ${CMAKE_BINARY_DIR}/generated/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/platform/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${QUORVEL_ICO})
  add_dependencies(${target} quorvel_ico)
endfunction()
