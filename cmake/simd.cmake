# Which instruction-set source files the engine compiles, and with what flags.
#
# SIMD files are named after their instruction set:
#   *_sse2.cpp *_ssse3.cpp *_avx2.cpp *_avx512.cpp   x86-64 only
#   *_neon.cpp                                          aarch64 only
#   *_simd128.cpp                                       the web build's SIMD
#                                                       variant only (cmake/web.cmake)
# With QUORVEL_SIMD OFF, or on any other processor, none of them is compiled
# and every operation runs its portable scalar path. Files for instruction
# sets beyond the processor's baseline give their own functions the wider
# set (see raster/simd_target.h), so no compile flag here widens anything.
#
# quorvel_select_simd_sources(<list variable>) filters the list in place;
# quorvel_simd_definitions(<target>) gives the target QUORVEL_SIMD_X86 or
# QUORVEL_SIMD_NEON (1 or 0), which the dispatch code tests with #if.

option(QUORVEL_SIMD "Compile the SIMD paths (OFF: portable scalar code only)" ON)

set(QUORVEL_SIMD_X86 0)
set(QUORVEL_SIMD_NEON 0)
if(QUORVEL_SIMD)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(QUORVEL_SIMD_X86 1)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(QUORVEL_SIMD_NEON 1)
  endif()
endif()
message(STATUS "SIMD paths: x86 ${QUORVEL_SIMD_X86}, neon ${QUORVEL_SIMD_NEON}")

function(quorvel_select_simd_sources list_var)
  set(sources ${${list_var}})
  if(NOT QUORVEL_SIMD_X86)
    list(FILTER sources EXCLUDE REGEX "_(sse2|ssse3|avx2|avx512)\\.cpp$")
  endif()
  if(NOT QUORVEL_SIMD_NEON)
    list(FILTER sources EXCLUDE REGEX "_neon\\.cpp$")
  endif()
  list(FILTER sources EXCLUDE REGEX "_simd128\\.cpp$")
  set(${list_var} ${sources} PARENT_SCOPE)
endfunction()

function(quorvel_simd_definitions target)
  target_compile_definitions(${target} PUBLIC
    QUORVEL_SIMD_X86=${QUORVEL_SIMD_X86} QUORVEL_SIMD_NEON=${QUORVEL_SIMD_NEON} QUORVEL_SIMD_WASM=0)
endfunction()
