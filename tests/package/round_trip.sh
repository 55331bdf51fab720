#!/usr/bin/env bash
# The Debian package from end to end on this machine: built by CPack, checked
# by lintian (errors fail, warnings are listed), installed with apt-get, run
# from /usr/bin, removed with dpkg -r, and nothing of it left behind.
#   round_trip.sh BUILD_DIR VERSION GOLDEN_HASHES
# Needs root (CI runs as root); elsewhere it is skipped (exit 77).
set -u
build=$1
version=$2
golden=$3
arch=$(dpkg --print-architecture)
deb="$(cd "$build" && pwd)/quorvel_${version}_${arch}.deb"
work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then dpkg -r quorvel >/dev/null 2>&1; fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if [ "$(id -u)" -ne 0 ]; then
  echo "package round trip: needs root to install the package; skipped" >&2
  exit 77
fi
if dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q "install ok installed"; then
  echo "FAIL: quorvel is already installed here; remove it first (dpkg -r quorvel)" >&2
  exit 1
fi

rm -f "$deb"
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; exit 1; }
[ -f "$deb" ] || { fail "no $deb"; exit 1; }
dpkg-deb -f "$deb" Section | grep -qx games || fail "section is not games"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q "libsdl2" <<<"$depends" && grep -q "libopenmpt" <<<"$depends" || fail "Depends: $depends"
echo "Depends: $depends"

# lintian refuses nothing as root but says so; only its tags matter here.
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>/dev/null
grep '^W: ' "$work/lintian" | sed 's/^/lintian warning: /'
if grep -q '^E: ' "$work/lintian"; then
  grep '^E: ' "$work/lintian" >&2
  fail "lintian errors"
fi

apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log" >&2; fail "apt-get install"; exit 1; }
installed=1
dpkg -L quorvel >"$work/files"

out=$(/usr/bin/quorvel --version); rc=$?
[ "$rc" -eq 0 ] && [ "$out" = "quorvel $version" ] || fail "/usr/bin/quorvel --version: rc $rc, '$out'"
/usr/bin/quorvel-capture --hashes --frames 0:3 >"$work/hashes"; rc=$?
[ "$rc" -eq 0 ] && [ "$(wc -l <"$work/hashes")" -eq 4 ] || fail "quorvel-capture: rc $rc"
# The frames it drew are the show's: those the golden list holds must match.
while read -r k order row event hash; do
  want=$(awk -v k="$k" '$1 == k {print $2, $3, $4, $5}' "$golden")
  [ -z "$want" ] || [ "$want" = "$order $row $event $hash" ] || fail "frame $k: '$order $row $event $hash', want '$want'"
done <"$work/hashes"
for f in /usr/share/applications/quorvel.desktop /usr/share/man/man6/quorvel.6.gz \
         /usr/share/icons/hicolor/256x256/apps/quorvel.png /usr/share/doc/quorvel/copyright; do
  grep -qx "$f" "$work/files" || fail "the package does not hold $f"
done

dpkg -r quorvel >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; fail "dpkg -r"; }
installed=0
dpkg-query -W -f='${Status}' quorvel 2>/dev/null | grep -q "install ok installed" && fail "still installed"
# What is left of the list may only be directories that other packages own
# too or that hold other files.
while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  if [ ! -d "$path" ] || [ -L "$path" ]; then
    fail "left behind: $path"
  elif [ -z "$(ls -A "$path")" ] && ! dpkg -S "$path" >/dev/null 2>&1; then
    fail "left behind, empty and nobody's: $path"
  fi
done <"$work/files"
ls -d /usr/share/doc/quorvel /usr/bin/quorvel /usr/bin/quorvel-capture /usr/games/quorvel 2>/dev/null | sed 's/^/left: /' \
  | grep . && fail "files left after dpkg -r"

[ "$failures" -eq 0 ] && echo "package round trip: all checks passed"
exit $((failures > 0))
