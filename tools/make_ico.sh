#!/usr/bin/env bash
# Packs PNG pictures into a Windows icon file, each image stored as PNG (the
# form Windows reads since Vista): the icon of quorvel.exe.
#   make_ico.sh OUT.ico PICTURE.png...   (square pictures of 16 to 256 pixels)
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: make_ico.sh OUT.ico PICTURE.png..." >&2; exit 2; }
out=$1
shift

# Little-endian bytes of a number, as escapes for printf's format.
byte() { printf '\\x%02x' $(($1 & 255)); }
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
# A PNG's width: bytes 16-19 of its IHDR chunk, big-endian.
png_width() { od -An -tu1 -j16 -N4 "$1" | awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4}'; }

{
  # ICONDIR: reserved, type 1 (icon), count.
  printf "$(le16 0)$(le16 1)$(le16 $#)"
  offset=$((6 + 16 * $#))
  for png in "$@"; do
    w=$(png_width "$png")
    size=$(stat -c %s "$png")
    # ICONDIRENTRY: width and height (0 means 256), colours, reserved,
    # planes, bits per pixel, bytes, offset.
    printf "$(byte "$w")$(byte "$w")$(byte 0)$(byte 0)$(le16 1)$(le16 32)$(le32 "$size")$(le32 "$offset")"
    offset=$((offset + size))
  done
  cat "$@"
} >"$out.tmp"
mv "$out.tmp" "$out"
