# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix-threads
# g++) and static mingw builds of the libraries:
#   tools/build_windows_libs.sh
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
# The libraries come from the cache that tools/build_windows_libs.sh fills
# (QUORVEL_WIN64_PREFIXES names other folders). The built programs (the asset
# builders at build time, the tests under ctest) run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_ASM_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Where the static libraries are: asked of the script that builds them once
# (it fails, and says what to run, when one is missing). Kept in the cache so
# that the try_compile projects, which read this file again, see it too.
if(NOT QUORVEL_WIN64_PREFIXES AND DEFINED ENV{QUORVEL_WIN64_PREFIXES})
  set(QUORVEL_WIN64_PREFIXES "$ENV{QUORVEL_WIN64_PREFIXES}")
endif()
if(NOT QUORVEL_WIN64_PREFIXES)
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/build_windows_libs.sh --print
    OUTPUT_VARIABLE QUORVEL_WIN64_PREFIXES OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET RESULT_VARIABLE prefixes_result)
  if(NOT prefixes_result EQUAL 0)
    message(FATAL_ERROR "The Windows libraries are not built: run tools/build_windows_libs.sh")
  endif()
endif()
set(ENV{QUORVEL_WIN64_PREFIXES} "${QUORVEL_WIN64_PREFIXES}")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${QUORVEL_WIN64_PREFIXES})
set(CMAKE_PREFIX_PATH ${QUORVEL_WIN64_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the .pc files of those folders, and their private
# libraries too: everything is linked statically.
set(pc_dirs "")
foreach(prefix ${QUORVEL_WIN64_PREFIXES})
  string(APPEND pc_dirs "${prefix}/lib/pkgconfig:")
endforeach()
set(ENV{PKG_CONFIG_LIBDIR} "${pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_ARGN --static)

# One executable that needs nothing beside it: the C and C++ runtimes and
# winpthreads linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Wine runs the built programs. Its own messages ("fixme:", a missing display)
# stay off the tests' output; WINEPREFIX comes from the environment (the
# Makefile gives the build a prefix of its own).
find_program(QUORVEL_WINE NAMES wine64 wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine_run.sh)
