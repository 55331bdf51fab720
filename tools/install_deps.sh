#!/usr/bin/env bash
# Installs the Debian packages one purpose needs, and nothing for the others:
#   install_deps.sh SET...        install what the sets need (apt-get, once)
#   install_deps.sh --print SET   list a set's packages, one a line, install nothing
# Sets:
#   run     building and running the intro: what `make run` installs, all of it
#   test    the native test suites: sound servers, compositors, clang, lint, ...
#   arm64   the arm64 cross build and qemu-user (adds the dpkg architecture)
#   web     the wasm build (emscripten, binaryen, node) and the browser tests
#           (Debian's chromium, driven headless; npm for its DevTools client)
#   windows the 64-bit Windows cross build: mingw-w64, Wine, the GoogleTest
#           sources; the libraries are built from Debian's sources by
#           tools/build_windows_libs.sh (no foreign architecture: Wine's
#           64-bit half alone runs 64-bit programs)
# Idempotent: packages already present are not touched, and apt-get is not
# even called when nothing is missing. Only the arm64 set adds an architecture;
# tools/check_package_sets.sh keeps the run set fit for a viewer's desktop.
set -euo pipefail

# The compiler, the build tools and the libraries the intro links; libpng for
# the asset builders that run at build time.
set_run=(
  build-essential cmake pkg-config
  libsdl2-dev libopenmpt-dev libpng-dev
  libpulse-dev libx11-dev libxrandr-dev
)

set_test=(
  "${set_run[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils ffmpeg
  libxfixes-dev xfonts-base
  dpkg-dev lintian desktop-file-utils appstream groff man-db file openbox weston
  clang-format clang-tidy
  pulseaudio pulseaudio-utils pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon
  clang libclang-rt-14-dev
)

# The arm64 builds of the libraries stand beside the host's (multiarch).
set_arm64=(
  g++-aarch64-linux-gnu qemu-user
  libsdl2-dev:arm64 libopenmpt-dev:arm64 libpng-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64
  libpulse-dev:arm64 libx11-dev:arm64 libxrandr-dev:arm64 libxfixes-dev:arm64
)

# The wasm toolchain and what builds SDL2 and libopenmpt for it from Debian's
# sources (tools/build_web_libs.sh); the browser the page is tested in. npm
# comes with a nodejs that bundles it; Debian's own nodejs needs the npm
# package beside it.
set_web=(
  emscripten binaryen nodejs
  dpkg-dev autoconf automake libtool
  chromium
)
if ! command -v npm >/dev/null 2>&1; then set_web+=(npm); fi

# The posix-threads variant of mingw-w64's g++ (std::thread, std::mutex);
# wine64 alone runs 64-bit programs, so no i386 architecture is added. The
# sources of SDL2, libopenmpt, libpng and zlib come with apt-get source
# (dpkg-dev); zip packs the release.
set_windows=(
  cmake pkg-config make dpkg-dev zip
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
  wine wine64 googletest
)

usage() {
  echo "usage: install_deps.sh SET... | --print SET   (sets: run test arm64 web windows)" >&2
  exit 2
}

# Prints the named set's packages, one a line.
print_set() {
  case "$1" in
    run) printf '%s\n' "${set_run[@]}" ;;
    test) printf '%s\n' "${set_test[@]}" ;;
    arm64) printf '%s\n' "${set_arm64[@]}" ;;
    web) printf '%s\n' "${set_web[@]}" ;;
    windows) printf '%s\n' "${set_windows[@]}" ;;
    *)
      echo "install_deps.sh: no set named '$1'" >&2
      usage
      ;;
  esac
}

[ $# -ge 1 ] || usage
case "$1" in
  --print)
    [ $# -eq 2 ] || usage
    print_set "$2"
    exit 0
    ;;
esac

for set in "$@"; do
  print_set "$set" >/dev/null
done
packages=()
for set in "$@"; do
  mapfile -t -O "${#packages[@]}" packages < <(print_set "$set")
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

for set in "$@"; do
  if [ "$set" = arm64 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "adding the dpkg architecture arm64"
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
  fi
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "installing ($*): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another apt-get (a second stage, the desktop's own updater) may hold the
# lock for a while: wait for it instead of failing.
apt_wait=(-o DPkg::Lock::Timeout=600)
"${sudo_cmd[@]}" apt-get "${apt_wait[@]}" update -qq
"${sudo_cmd[@]}" apt-get "${apt_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
