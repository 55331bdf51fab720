# Run by CPack on the staged files before it builds the Debian package: the
# programs move to /usr/games, where a package of section games keeps them,
# and /usr/bin keeps links to them so that `quorvel` is found on every PATH.
file(GLOB staged_roots LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}*")
foreach(root ${staged_roots})
  if(IS_DIRECTORY "${root}/usr/bin")
    file(MAKE_DIRECTORY "${root}/usr/games")
    foreach(program quorvel quorvel-capture)
      file(RENAME "${root}/usr/bin/${program}" "${root}/usr/games/${program}")
      file(CREATE_LINK "../games/${program}" "${root}/usr/bin/${program}" SYMBOLIC)
    endforeach()
  endif()
endforeach()
