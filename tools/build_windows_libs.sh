#!/usr/bin/env bash
# Builds the libraries the Windows build links, as static 64-bit mingw-w64
# libraries without debug information, from Debian's own sources:
#   zlib, libpng1.6, libsdl2, libopenmpt   (tools/debian_source.sh fetches them)
#   googletest                             (/usr/src/googletest, package googletest)
#   benchmark (Google Benchmark)           (tools/debian_source.sh; for bench/ only)
# Each goes into a folder of its own in the cache outside the clone, named by
# its Debian version, and is reused by every later build:
#   ${QUORVEL_CACHE:-~/.cache/quorvel}/win64/<package>-<version>/{include,lib}
#
#   build_windows_libs.sh           build what is missing, print the prefixes (;-separated)
#   build_windows_libs.sh --print   print the prefixes only; fails when one is not built
#
# Needs the `windows` package set (tools/install_deps.sh windows). A progress
# line per step goes to standard error; a step's own output goes to a log
# beside its build folder and is shown only when the step fails.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${QUORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel}
root=$cache/win64
host=x86_64-w64-mingw32
jobs=${JOBS:-$(nproc)}
print_only=0
if [ "${1:-}" = --print ]; then print_only=1; fi

# The unpacked Debian source of a package (fetched once); its folder's name
# carries the version.
source_dir() { "$here/debian_source.sh" "$1"; }
googletest_version() { dpkg-query -W -f='${Version}' googletest 2>/dev/null; }

started=$(date +%s)
step=0
steps=6
progress() {
  step=$((step + 1))
  echo "[windows libs $step/$steps, $(($(date +%s) - started)) s] $*" >&2
}

# Runs a command with its output in a log; shows the log's end when it fails.
logged() {
  local log=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    echo "build_windows_libs.sh: failed: $*  (log: $log)" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}

common_cflags="-O2 -DNDEBUG"
cmake_cross=(
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64
  -DCMAKE_C_COMPILER=$host-gcc-posix -DCMAKE_CXX_COMPILER=$host-g++-posix
  -DCMAKE_RC_COMPILER=$host-windres
  -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS_RELEASE=$common_cflags" "-DCMAKE_CXX_FLAGS_RELEASE=$common_cflags"
)

prefixes=()

# Each builder gets: the prefix to fill (a temporary folder, renamed when done),
# the build folder and the log.
build_zlib() {
  local src=$1 out=$2 work=$3 log=$4
  mkdir -p "$out/include" "$out/lib/pkgconfig" "$work"
  local objs=()
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
    logged "$log" $host-gcc-posix $common_cflags -c "$src/$c.c" -o "$work/$c.o"
    objs+=("$work/$c.o")
  done
  logged "$log" $host-ar rcs "$out/lib/libz.a" "${objs[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$out/include/"
  local ver
  ver=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: zlib\nDescription: zlib compression library\nVersion: %s\nLibs: -L${libdir} -lz\nCflags: -I${includedir}\n' \
    "$5" "$ver" >"$out/lib/pkgconfig/zlib.pc"
}

build_cmake_project() {
  local src=$1 out=$2 work=$3 log=$4 final=$5
  shift 5
  logged "$log" cmake -S "$src" -B "$work" "${cmake_cross[@]}" -DCMAKE_INSTALL_PREFIX="$final" \
    -DCMAKE_FIND_ROOT_PATH="$(IFS=';'; echo "${prefixes[*]}")" \
    -DCMAKE_PREFIX_PATH="$(IFS=';'; echo "${prefixes[*]}")" "$@"
  logged "$log" cmake --build "$work" -j "$jobs"
  # Installed into the temporary folder; the .pc and CMake files name the final one.
  logged "$log" env DESTDIR="$out.destdir" cmake --install "$work"
  rm -rf "$out"
  mv "$out.destdir$final" "$out"
  rm -rf "$out.destdir"
}

build_openmpt() {
  local src=$1 out=$2 work=$3 log=$4 final=$5
  mkdir -p "$work"
  (
    cd "$work"
    logged "$log" "$src/configure" --host=$host --prefix="$final" \
      --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
      --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
      --without-vorbisfile --without-pulseaudio --without-portaudio --without-portaudiocpp \
      --without-sdl2 --without-sndfile --without-flac \
      CC=$host-gcc-posix CXX=$host-g++-posix CFLAGS="$common_cflags" CXXFLAGS="$common_cflags"
    logged "$log" make -j "$jobs"
    logged "$log" make install DESTDIR="$out.destdir"
  )
  rm -rf "$out"
  mv "$out.destdir$final" "$out"
  rm -rf "$out.destdir"
}

# build_one NAME VERSION DESCRIPTION BUILDER SOURCE [ARGS...]
build_one() {
  local name=$1 version=$2 what=$3 builder=$4 src=$5
  shift 5
  local final="$root/$name-$version"
  if [ -f "$final/.built" ]; then
    progress "$what: in the cache ($final)"
  elif [ "$print_only" = 1 ]; then
    echo "build_windows_libs.sh: $what is not built yet: run tools/build_windows_libs.sh" >&2
    exit 1
  else
    progress "$what: building (log: $root/build/$name.log)"
    mkdir -p "$root/build"
    local work="$root/build/$name" out="$root/build/$name.out" log="$root/build/$name.log"
    rm -rf "$work" "$out" "$out.destdir"
    : >"$log"
    "$builder" "$src" "$out" "$work" "$log" "$final" "$@"
    rm -rf "$final"
    mv "$out" "$final"
    rm -rf "$work"
    touch "$final/.built"
  fi
  prefixes+=("$final")
}

# Each library's licence beside it, for the release's list of what the
# programs hold (tools/release_windows.sh).
keep_licence() {
  local prefix=${prefixes[-1]}
  if [ "$print_only" = 0 ] && [ ! -f "$prefix/LICENCE.txt" ]; then cp "$1" "$prefix/LICENCE.txt"; fi
}

version_of() { basename "$1" | sed "s/^$2-//"; }

src_zlib=$(source_dir zlib)
build_one zlib "$(version_of "$src_zlib" zlib)" "zlib" build_zlib "$src_zlib"
keep_licence "$src_zlib/LICENSE"
src_png=$(source_dir libpng1.6)
build_one libpng "$(version_of "$src_png" libpng1.6)" "libpng" build_cmake_project "$src_png" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
  -DZLIB_ROOT="${prefixes[0]}" -DZLIB_LIBRARY="${prefixes[0]}/lib/libz.a" \
  -DZLIB_INCLUDE_DIR="${prefixes[0]}/include"
keep_licence "$src_png/LICENSE"
src_sdl=$(source_dir libsdl2)
build_one sdl2 "$(version_of "$src_sdl" libsdl2)" "SDL2 (about 3 minutes)" build_cmake_project "$src_sdl" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF
keep_licence "$src_sdl/LICENSE.txt"
src_mpt=$(source_dir libopenmpt)
build_one openmpt "$(version_of "$src_mpt" libopenmpt)" "libopenmpt (about 8 minutes)" build_openmpt "$src_mpt"
keep_licence "$src_mpt/LICENSE"
gtest_ver=$(googletest_version)
[ -n "$gtest_ver" ] || { echo "build_windows_libs.sh: needs the package googletest" >&2; exit 1; }
build_one googletest "$gtest_ver" "GoogleTest" build_cmake_project /usr/src/googletest \
  -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
# For the benchmarks under Wine (cmake -DQUORVEL_BENCH=ON with the toolchain file).
src_bench=$(source_dir benchmark)
# Debian's sources take the version from git, which a source package has not.
bench_ver=$(version_of "$src_bench" benchmark)
build_one benchmark "$bench_ver" "Google Benchmark" build_cmake_project \
  "$src_bench" -DGIT_VERSION="${bench_ver%%-*}" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
  -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_INSTALL_DOCS=OFF -DBENCHMARK_ENABLE_LTO=OFF
keep_licence "$src_bench/LICENSE"

echo "[windows libs done, $(($(date +%s) - started)) s]" >&2
(IFS=';'; echo "${prefixes[*]}")
