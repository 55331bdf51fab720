#!/usr/bin/env bash
# Builds the static wasm libraries the web build links, from Debian's own
# source packages (tools/debian_source.sh), once, into the cache outside the
# clone, keyed by the versions Debian serves:
#   $cache/web/sdl2-<version>/       SDL2 (emcmake; video, audio, events)
#   $cache/web/libopenmpt-<version>/ libopenmpt (emconfigure; no player, no codecs)
# and prints one line per library: NAME PREFIX. A prefix with a .built stamp
# is reused as it is. QUORVEL_CACHE moves the cache.
#   build_web_libs.sh            build what is missing, print the prefixes
#   build_web_libs.sh --prefix   print the prefixes only (build nothing)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${QUORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel}
jobs=${JOBS:-$(nproc)}
# shellcheck source=tools/web_env.sh
. "$here/web_env.sh"

for tool in emcc emcmake emconfigure emmake emar cmake make; do
  command -v "$tool" >/dev/null || {
    echo "build_web_libs.sh: needs $tool (tools/install_deps.sh web)" >&2
    exit 1
  }
done

# The folder's last part is PACKAGE-VERSION; the Debian revision stays in the key.
source_of() { "$here/debian_source.sh" "$1"; }
version_of() { basename "$1" | sed "s/^$2-//"; }

say() { echo "build_web_libs: $*" >&2; }

build_sdl2() {
  local src=$1 prefix=$2
  local work="$prefix.build"
  rm -rf "$work" "$prefix"
  say "SDL2: configuring (emcmake) in $work"
  # Only what the page uses: video (a canvas), audio (WebAudio), events,
  # timers. No threads: the page must run from any static server.
  nice -n 10 emcmake cmake -S "$src" -B "$work" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF \
    -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF -DSDL_HIDAPI=OFF >"$work.log" 2>&1 ||
    { tail -30 "$work.log" >&2; exit 1; }
  say "SDL2: compiling (log: $work.log)"
  if ! nice -n 10 cmake --build "$work" -j "$jobs" 2>&1 | tee -a "$work.log" |
    awk '/^\[ *[0-9]+%\]/ && ++n % 20 == 1 { print "build_web_libs: SDL2 " $1 $2; fflush() }' >&2; then
    tail -30 "$work.log" >&2
    exit 1
  fi
  cmake --install "$work" >>"$work.log" 2>&1
  rm -rf "$work"
}

build_openmpt() {
  local src=$1 prefix=$2
  local work="$prefix.build"
  rm -rf "$work" "$prefix"
  mkdir -p "$work"
  say "libopenmpt: configuring (emconfigure) in $work"
  # The library alone: no player, examples or tests, and none of the
  # optional codecs (the module is an XM; they would only add size).
  (cd "$work" && nice -n 10 emconfigure "$src/configure" --prefix="$prefix" \
    --disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis \
    --without-vorbisfile --without-pulseaudio --without-portaudio --without-portaudiocpp \
    --without-sdl2 --without-sndfile --without-flac) >"$work.log" 2>&1 ||
    { tail -30 "$work.log" >&2; exit 1; }
  say "libopenmpt: compiling (log: $work.log)"
  if ! (cd "$work" && nice -n 10 emmake make -j "$jobs" 2>&1) | tee -a "$work.log" |
    awk '/^libtool: compile:/ { k = split($NF, p, "/") } /^libtool: compile:/ && ++n % 20 == 1 {
      print "build_web_libs: libopenmpt " n " files compiled, at " p[k]; fflush() }' >&2; then
    tail -30 "$work.log" >&2
    exit 1
  fi
  (cd "$work" && emmake make install) >>"$work.log" 2>&1
  rm -rf "$work"
}

only_print=0
[ "${1:-}" = --prefix ] && only_print=1

sdl_src=$(source_of libsdl2)
openmpt_src=$(source_of libopenmpt)
sdl_prefix="$cache/web/sdl2-$(version_of "$sdl_src" libsdl2)"
openmpt_prefix="$cache/web/libopenmpt-$(version_of "$openmpt_src" libopenmpt)"
mkdir -p "$cache/web"

if [ "$only_print" -eq 0 ]; then
  if [ ! -f "$sdl_prefix/.built" ]; then
    build_sdl2 "$sdl_src" "$sdl_prefix"
    touch "$sdl_prefix/.built"
    say "SDL2 built into $sdl_prefix"
  fi
  if [ ! -f "$openmpt_prefix/.built" ]; then
    build_openmpt "$openmpt_src" "$openmpt_prefix"
    touch "$openmpt_prefix/.built"
    say "libopenmpt built into $openmpt_prefix"
  fi
fi
echo "sdl2 $sdl_prefix"
echo "libopenmpt $openmpt_prefix"
