#!/usr/bin/env bash
# Installs what the arm64 cross build and its tests need (make test-arm64):
# Debian's arm64 cross compiler, qemu-user to run the arm64 programs, and the
# arm64 builds of the libraries beside the host's (multiarch). Idempotent:
# the architecture is added once, and apt-get runs only when something is
# missing.
set -euo pipefail

packages=(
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
