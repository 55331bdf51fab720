#!/usr/bin/env bash
# Packs the Windows release as the scene ships its productions: one zip with
# the two programs, the party's information file and the licence texts.
#   release_windows.sh BUILD_DIR OUT.zip     (BUILD_DIR: the mingw build, build-win64)
# The programs go in stripped; the text files with CR LF line ends, as every
# Windows viewer shows them; every file with the changelog's date, so the
# same build gives the same zip.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
build=$1
out=$2
strip=x86_64-w64-mingw32-strip
nfo=$source_dir/assets/package/quorvel.nfo

# The information file is read in any viewer: plain ASCII, 80 columns at most.
if LC_ALL=C grep -n '[^ -~]' "$nfo" >&2; then
  echo "release_windows.sh: $nfo has characters beyond plain ASCII (above)" >&2
  exit 1
fi
if awk 'length > 80 { print FILENAME ":" FNR ": " length " columns"; bad = 1 } END { exit !bad }' "$nfo" >&2; then
  echo "release_windows.sh: $nfo has lines over 80 columns (above)" >&2
  exit 1
fi

# The changelog's date: the files' time in the zip, and the time stamp that
# strip writes into the programs' headers.
stamp=$(sed -n 's/^ -- .*>  //p' "$source_dir/assets/package/changelog" | head -n 1)
export SOURCE_DATE_EPOCH=$(date -d "$stamp" +%s)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
$strip -o "$stage/quorvel.exe" "$build/quorvel.exe"
$strip -o "$stage/quorvel_capture.exe" "$build/tools/capture/quorvel_capture.exe"
crlf() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }
crlf "$nfo" "$stage/quorvel.nfo"
crlf "$source_dir/assets/licences/MIT.txt" "$stage/LICENCE-MIT.txt"
crlf "$source_dir/assets/licences/CC-BY-4.0.txt" "$stage/LICENCE-CC-BY-4.0.txt"

# What the programs hold of others, each library's licence as its sources
# carry it (tools/build_windows_libs.sh keeps them beside the libraries).
prefixes=$("$here/build_windows_libs.sh" --print 2>/dev/null)
{
  echo "quorvel.exe and quorvel_capture.exe are linked statically with the"
  echo "libraries below, built from Debian's sources; each is under its own licence."
  IFS=';' read -r -a dirs <<<"$prefixes"
  for dir in "${dirs[@]}"; do
    name=$(basename "$dir")
    case "$name" in googletest-* | benchmark-*) continue ;; esac
    printf '\n%s\n%s\n\n' "==== $name" "$(printf '=%.0s' {1..78})"
    cat "$dir/LICENCE.txt"
  done
  printf '\n%s\n%s\n\n' "==== the mingw-w64 run-time and winpthreads (Debian's mingw-w64)" \
    "$(printf '=%.0s' {1..78})"
  cat /usr/share/doc/mingw-w64-x86-64-dev/copyright
  printf '\n%s\n\n%s\n' "==== the GCC run-time libraries (libstdc++, libgcc)" \
    "Under the GNU GPL version 3 with the GCC Runtime Library Exception, which lets them be linked into programs under any licence."
} >"$stage/third_party.txt"
crlf "$stage/third_party.txt" "$stage/THIRD-PARTY-LICENCES.txt"
rm "$stage/third_party.txt"

touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*
mkdir -p "$(dirname "$out")"
rm -f "$out"
(cd "$stage" && zip -q -X -9 "$(realpath -m "$OLDPWD/$out")" quorvel.exe quorvel_capture.exe quorvel.nfo \
  LICENCE-MIT.txt LICENCE-CC-BY-4.0.txt THIRD-PARTY-LICENCES.txt)
echo "release_windows.sh: wrote $out ($(stat -c %s "$out") bytes)"
