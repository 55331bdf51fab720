# Which instruction-set files the engine compiles. Vector code lives in files
# named after their instruction set:
#   *_sse2.cpp, *_ssse3.cpp, *_avx2.cpp, *_avx512.cpp   x86-64 only
#   *_neon.cpp                                          aarch64 only
# With QUORVEL_SIMD ON (the default) the files of the processor being built
# for are kept and QUORVEL_SIMD_X86=1 or QUORVEL_SIMD_NEON=1 tells the
# dispatch code which paths exist; the paths themselves are still picked at
# run time from what the processor reports.
#
#   quorvel_select_simd_sources(<list variable>)
#   quorvel_simd_definitions(<target>)

option(QUORVEL_SIMD "Build the vector paths of the processor being built for" ON)

string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" quorvel_processor)
set(QUORVEL_SIMD_X86 OFF)
set(QUORVEL_SIMD_NEON OFF)
if(QUORVEL_SIMD AND quorvel_processor MATCHES "^(x86_64|amd64)$")
  set(QUORVEL_SIMD_X86 ON)
elseif(QUORVEL_SIMD AND quorvel_processor MATCHES "^(aarch64|arm64)$")
  set(QUORVEL_SIMD_NEON ON)
endif()

function(quorvel_select_simd_sources list_var)
  set(sources ${${list_var}})
  if(NOT QUORVEL_SIMD_X86)
    list(FILTER sources EXCLUDE REGEX "_(sse2|ssse3|avx2|avx512)\\.cpp$")
  endif()
  if(NOT QUORVEL_SIMD_NEON)
    list(FILTER sources EXCLUDE REGEX "_neon\\.cpp$")
  endif()
  set(${list_var} ${sources} PARENT_SCOPE)
endfunction()

function(quorvel_simd_definitions target)
  if(QUORVEL_SIMD_X86)
    target_compile_definitions(${target} PUBLIC QUORVEL_SIMD_X86=1)
  elseif(QUORVEL_SIMD_NEON)
    target_compile_definitions(${target} PUBLIC QUORVEL_SIMD_NEON=1)
  endif()
endfunction()
