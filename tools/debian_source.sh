#!/usr/bin/env bash
# Fetches the Debian source package of a library once, unpacked into the cache
# outside the clone, keyed by the version Debian serves, and prints its folder:
#   debian_source.sh PACKAGE    e.g. libsdl2, libopenmpt
# The cross builds (Windows, the web) build their static libraries from these
# sources. A deb-src entry for the machine's own Debian archive is added the
# first time (nothing from elsewhere). QUORVEL_CACHE moves the cache.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: debian_source.sh PACKAGE" >&2; exit 2; }
package=$1
cache=${QUORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel}
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
apt_wait=(-o DPkg::Lock::Timeout=600)

# deb-src beside every deb entry of the machine's Debian sources.
src_list=/etc/apt/sources.list.d/quorvel-deb-src.sources
# Every version Debian lists, newest first (the security archive may list a
# source it does not serve; then the next older one is taken).
versions() { apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -Vru; }
if [ ! -f "$src_list" ]; then
  sed -n '/^Types:/,$p' /etc/apt/sources.list.d/debian.sources |
    sed 's/^Types:.*/Types: deb-src/' | "${sudo_cmd[@]}" tee "$src_list" >/dev/null
  "${sudo_cmd[@]}" apt-get "${apt_wait[@]}" update -qq
fi
mapfile -t vers < <(versions)
if [ "${#vers[@]}" -eq 0 ]; then
  "${sudo_cmd[@]}" apt-get "${apt_wait[@]}" update -qq
  mapfile -t vers < <(versions)
fi
[ "${#vers[@]}" -gt 0 ] || { echo "debian_source.sh: Debian has no source package '$package'" >&2; exit 1; }

# The folder is named without the epoch ("1:"), which apt-get source needs.
for ver in "${vers[@]}"; do
  dir="$cache/src/$package-${ver#*:}"
  if [ -f "$dir/.unpacked" ]; then
    echo "$dir"
    exit 0
  fi
done
command -v dpkg-source >/dev/null || { echo "debian_source.sh: needs dpkg-dev" >&2; exit 1; }
for ver in "${vers[@]}"; do
  dir="$cache/src/$package-${ver#*:}"
  rm -rf "$dir" "$dir.tmp"
  mkdir -p "$dir.tmp"
  if (cd "$dir.tmp" && apt-get source -qq "$package=$ver" >&2); then
    unpacked=$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    mv "$unpacked" "$dir"
    rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
    echo "$dir"
    exit 0
  fi
  rm -rf "$dir.tmp"
  echo "debian_source.sh: the source of $package $ver is not served; trying an older one" >&2
done
echo "debian_source.sh: no version of '$package' could be fetched" >&2
exit 1
