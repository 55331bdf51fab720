# The web build: the intro as a page (build/web/: index.html, quorvel.js,
# quorvel.wasm), compiled with emscripten against the wasm builds of SDL2 and
# libopenmpt that tools/build_web_libs.sh makes from Debian's sources. Run
# through emcmake (the Makefile's `make web` does it all):
#   emcmake cmake -S . -B build-web -DQUORVEL_WEB_SDL2=... -DQUORVEL_WEB_OPENMPT=...
# The embedded resources are the files the native build's asset builders
# wrote (QUORVEL_ASSET_DIR, build/assets); they are the same bytes on every
# target. Included from the top-level list instead of the native build when
# the compiler is emscripten.

set(QUORVEL_WEB_SDL2 "" CACHE PATH "Prefix of the wasm SDL2 (tools/build_web_libs.sh)")
set(QUORVEL_WEB_OPENMPT "" CACHE PATH "Prefix of the wasm libopenmpt (tools/build_web_libs.sh)")
set(QUORVEL_ASSET_DIR "${CMAKE_SOURCE_DIR}/build/assets" CACHE PATH "The native build's assets")
set(QUORVEL_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page goes")
foreach(required QUORVEL_WEB_SDL2 QUORVEL_WEB_OPENMPT)
  if(NOT EXISTS "${${required}}/lib")
    message(FATAL_ERROR "${required} must name a prefix made by tools/build_web_libs.sh")
  endif()
endforeach()

# No threads, so the page works from any static server (wasm threads need
# cross-origin isolation headers).
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math -O3)
if(QUORVEL_WERROR)
  add_compile_options(-Werror)
endif()

add_library(quorvel_web_sdl2 INTERFACE)
target_include_directories(quorvel_web_sdl2 INTERFACE ${QUORVEL_WEB_SDL2}/include/SDL2)
target_link_libraries(quorvel_web_sdl2 INTERFACE ${QUORVEL_WEB_SDL2}/lib/libSDL2.a)
add_library(quorvel_web_openmpt INTERFACE)
target_include_directories(quorvel_web_openmpt INTERFACE ${QUORVEL_WEB_OPENMPT}/include)
target_link_libraries(quorvel_web_openmpt INTERFACE ${QUORVEL_WEB_OPENMPT}/lib/libopenmpt.a)

# The engine with the browser's platform: the shared platform files, SDL's
# backend, the process calls (exit and sleep, which emscripten's C library
# has) and platform/web/, which stands in for the rest: the timer service
# (the page's one thread), the message box, the monitor query and the sound
# server's timing. Nothing that talks to X11, PulseAudio or POSIX threads.
file(GLOB QUORVEL_WEB_ENGINE_SOURCES CONFIGURE_DEPENDS
  runtime/*.cpp display/*.cpp raster/*.cpp effects/*.cpp platform/*.cpp platform/sdl/*.cpp
  platform/posix/process.cpp platform/posix/environment.cpp platform/posix/sdl_video_probe.cpp
  platform/no_server/*.cpp platform/web/*.cpp)
list(FILTER QUORVEL_WEB_ENGINE_SOURCES EXCLUDE REGEX "/main\\.cpp$")
list(FILTER QUORVEL_WEB_ENGINE_SOURCES EXCLUDE REGEX "_(sse2|ssse3|avx2|avx512|neon)\\.cpp$")
# platform/timer_service.cpp runs its callbacks on a thread of its own.
list(FILTER QUORVEL_WEB_ENGINE_SOURCES EXCLUDE REGEX "/platform/timer_service\\.cpp$")
# The page's loop and hooks go into the page alone (below).
list(FILTER QUORVEL_WEB_ENGINE_SOURCES EXCLUDE REGEX "/(web_loop|page_hooks|audio_output_delay)\\.cpp$")
set(QUORVEL_WEB_SIMD128_SOURCES ${QUORVEL_WEB_ENGINE_SOURCES})
list(FILTER QUORVEL_WEB_SIMD128_SOURCES INCLUDE REGEX "_simd128\\.cpp$")
list(FILTER QUORVEL_WEB_ENGINE_SOURCES EXCLUDE REGEX "_simd128\\.cpp$")

# Two variants of everything that draws: the scalar one, which every browser
# with WebAssembly runs, and one with the span operations and converters in
# WebAssembly's SIMD128 (quorvel_engine_simd128), whose module a browser
# without SIMD refuses to compile. The page asks the browser which it can
# take (platform/web/index.html). Only the *_simd128.cpp files get
# -msimd128: the rest of the code is the same in both, so the two differ in
# those paths alone.
#   quorvel_web_engine(<suffix> <simd>) makes quorvel_engine<suffix> and
#   quorvel_web_platform<suffix>.
function(quorvel_web_engine suffix simd)
  set(sources ${QUORVEL_WEB_ENGINE_SOURCES})
  if(simd)
    list(APPEND sources ${QUORVEL_WEB_SIMD128_SOURCES})
    set_source_files_properties(${QUORVEL_WEB_SIMD128_SOURCES} PROPERTIES COMPILE_OPTIONS -msimd128)
  endif()
  add_library(quorvel_engine${suffix} STATIC ${sources})
  target_compile_definitions(quorvel_engine${suffix} PUBLIC QUORVEL_SIMD_X86=0 QUORVEL_SIMD_NEON=0
    QUORVEL_SIMD_WASM=${simd})
  target_include_directories(quorvel_engine${suffix} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(quorvel_engine${suffix} PUBLIC quorvel_web_sdl2 quorvel_web_openmpt)
  # The page's loop and hooks: an object library, so that their installers
  # (which nothing calls by name) are always linked in.
  add_library(quorvel_web_platform${suffix} OBJECT platform/web/web_loop.cpp
    platform/web/page_hooks.cpp platform/web/audio_output_delay.cpp)
  target_link_libraries(quorvel_web_platform${suffix} PUBLIC quorvel_engine${suffix})
endfunction()
quorvel_web_engine("" 0)
quorvel_web_engine(_simd128 1)

# The embedded resources, as the native build embeds them; wasm object files
# want a named data section for each.
set(resources "#103|RAW|music.xm" "#107|RAW|font.raw" "#112|RAW|picture.raw"
  "IDI_MAIN|RGBA|quorvel_32.rgba")
set(asm "/* generated: the embedded resource bytes */\n")
set(cpp "// generated: the embedded resource table\n#include \"platform/resources.h\"\n\n")
set(rows "")
set(files "")
set(i 0)
foreach(entry ${resources})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 type)
  list(GET parts 2 file)
  set(path ${QUORVEL_ASSET_DIR}/${file})
  list(APPEND files ${path})
  string(APPEND asm "    .section .rodata.quorvel_res_${i},\"\",@\n    .globl quorvel_res_${i}_begin\nquorvel_res_${i}_begin:\n    .incbin \"${path}\"\n    .size quorvel_res_${i}_begin, .-quorvel_res_${i}_begin\n")
  string(APPEND asm "    .section .rodata.quorvel_res_${i}_end,\"\",@\n    .globl quorvel_res_${i}_end\nquorvel_res_${i}_end:\n    .byte 0\n    .size quorvel_res_${i}_end, 1\n")
  string(APPEND cpp "extern \"C\" const unsigned char quorvel_res_${i}_begin[];\nextern \"C\" const unsigned char quorvel_res_${i}_end[];\n")
  string(APPEND rows "    {\"${name}\", \"${type}\", quorvel_res_${i}_begin, quorvel_res_${i}_end},\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND cpp "\nnamespace {\nstruct Entry { const char* name; const char* type; const unsigned char* begin; const unsigned char* end; };\n")
string(APPEND cpp "const Entry entries[] = {\n${rows}};\n")
string(APPEND cpp "EmbeddedResource table[sizeof entries / sizeof entries[0]];\n")
string(APPEND cpp "const bool installed = [] {\n    size_t n = 0;\n    for (const Entry& e : entries) table[n++] = EmbeddedResource{e.name, e.type, e.begin, static_cast<size_t>(e.end - e.begin)};\n    install_resource_table(table, n);\n    return true;\n}();\n}\n")
set(dir ${CMAKE_BINARY_DIR}/generated)
file(WRITE ${dir}/resources.S.new "${asm}")
file(WRITE ${dir}/resource_table.cpp.new "${cpp}")
configure_file(${dir}/resources.S.new ${dir}/resources.S COPYONLY)
configure_file(${dir}/resource_table.cpp.new ${dir}/resource_table.cpp COPYONLY)
set_source_files_properties(${dir}/resources.S PROPERTIES OBJECT_DEPENDS "${files}")
add_library(quorvel_resources OBJECT ${dir}/resources.S ${dir}/resource_table.cpp)
target_include_directories(quorvel_resources PRIVATE ${CMAKE_SOURCE_DIR})

# What every wasm program here links with: SDL's audio needs the two library
# functions named in platform/web/library_functions.json (a file, because a
# dollar sign does not survive the build tool's quoting); memory grows as
# needed beyond the frame buffers and layers.
set(QUORVEL_WEB_LINK
  -O3 -sINITIAL_MEMORY=67108864 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/platform/web/library_functions.json)

# The page: the intro's own main, the loop yielding to the browser through
# ASYNCIFY; a factory (createQuorvel) that the page calls for every showing.
# quorvel.js and quorvel.wasm are the scalar variant, quorvel_simd128.js and
# quorvel_simd128.wasm the SIMD one.
foreach(suffix "" _simd128)
  add_executable(quorvel${suffix} runtime/main.cpp)
  target_compile_definitions(quorvel${suffix} PRIVATE QUORVEL_VERSION="${PROJECT_VERSION}")
  target_link_libraries(quorvel${suffix} PRIVATE quorvel_web_platform${suffix} quorvel_resources
    quorvel_engine${suffix})
  target_link_options(quorvel${suffix} PRIVATE ${QUORVEL_WEB_LINK}
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sMODULARIZE=1 -sEXPORT_NAME=createQuorvel
    -sEXIT_RUNTIME=1 "-sEXPORTED_FUNCTIONS=['_main','_quorvel_web_end','_quorvel_web_turns','_quorvel_web_turn_count','_quorvel_web_shown_turn','_quorvel_web_output_delay_ms','_quorvel_web_simd_path','_quorvel_web_sound_output','_quorvel_web_sound_pump']"
    "-sEXPORTED_RUNTIME_METHODS=['HEAPU8','ENV','UTF8ToString']")
  set_target_properties(quorvel${suffix} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${QUORVEL_WEB_OUT})
endforeach()

# The page itself, its icon inlined so that the folder holds nothing else.
add_custom_command(OUTPUT ${QUORVEL_WEB_OUT}/index.html
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_SOURCE_DIR}/platform/web/index.html
    -DICON=${QUORVEL_ASSET_DIR}/quorvel_32.png -DOUT=${QUORVEL_WEB_OUT}/index.html
    -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/web_page.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/index.html ${CMAKE_SOURCE_DIR}/cmake/web_page.cmake
    ${QUORVEL_ASSET_DIR}/quorvel_32.png
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${QUORVEL_WEB_OUT}/index.html)

# For the browser tests: the capture's hash path and the song's render as a
# plain wasm program (tests/web/), drawn on the simulated clock; one for each
# variant of the page.
foreach(suffix "" _simd128)
  add_executable(quorvel_capture_web${suffix} tests/web/capture_web_main.cpp
    tools/capture/capture_core.cpp)
  target_link_libraries(quorvel_capture_web${suffix} PRIVATE quorvel_resources quorvel_engine${suffix})
  target_link_options(quorvel_capture_web${suffix} PRIVATE ${QUORVEL_WEB_LINK} -sEXIT_RUNTIME=1
    -sINVOKE_RUN=0 -sMODULARIZE=1 -sEXPORT_NAME=createCapture
    "-sEXPORTED_FUNCTIONS=['_main','_capture_web_replay','_capture_web_jolts','_capture_web_song','_malloc']" "-sEXPORTED_RUNTIME_METHODS=['callMain','HEAPU8']")
  set_target_properties(quorvel_capture_web${suffix} PROPERTIES SUFFIX ".js")
endforeach()

# The span and converter benchmarks (bench/) as node programs, for
# tools/web_bench.sh: built only when QUORVEL_WEB_BENCHMARK names a wasm
# build of Google Benchmark, and only on request. The SIMD build's lists hold
# the scalar path beside the SIMD128 one, so one program compares both.
set(QUORVEL_WEB_BENCHMARK "" CACHE PATH "Prefix of a wasm Google Benchmark (tools/web_bench.sh)")
if(QUORVEL_WEB_BENCHMARK)
  foreach(bench spans converters)
    add_executable(bench_${bench}_web EXCLUDE_FROM_ALL bench/${bench}.cpp)
    target_include_directories(bench_${bench}_web PRIVATE ${QUORVEL_WEB_BENCHMARK}/include)
    target_link_libraries(bench_${bench}_web PRIVATE quorvel_engine_simd128
      ${QUORVEL_WEB_BENCHMARK}/lib/libbenchmark.a)
    target_link_options(bench_${bench}_web PRIVATE -O3 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
      -sEXIT_RUNTIME=1)
    set_target_properties(bench_${bench}_web PROPERTIES SUFFIX ".js")
  endforeach()
endif()
