#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the intro need.
# Idempotent: packages already present are not touched, and apt-get is not even
# called when nothing is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libopenmpt-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils ffmpeg
  libx11-dev libxfixes-dev libxrandr-dev xfonts-base
  dpkg-dev lintian desktop-file-utils appstream groff man-db file openbox weston
  clang-format clang-tidy
  libpulse-dev
  pulseaudio pulseaudio-utils pipewire pipewire-bin pipewire-pulse wireplumber dbus-daemon
  clang libclang-rt-14-dev
  # The arm64 cross build and qemu-user to run it (make test-arm64): the arm64
  # builds of the libraries stand beside the host's (multiarch).
  g++-aarch64-linux-gnu qemu-user
  libsdl2-dev:arm64 libopenmpt-dev:arm64 libpng-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64
  libpulse-dev:arm64 libx11-dev:arm64 libxrandr-dev:arm64 libxfixes-dev:arm64
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "adding the dpkg architecture arm64"
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
