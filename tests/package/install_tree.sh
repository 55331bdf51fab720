#!/usr/bin/env bash
# `cmake --install` into a prefix and into a staging DESTDIR: every file in its
# place, the desktop entry, AppStream data and manual pages clean in their
# validators, the icons at their sizes, and the installed intro's command line.
#   install_tree.sh BUILD_DIR VERSION
set -u
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

expected_files() {  # relative to the prefix
  cat <<LIST
bin/quorvel
bin/quorvel-capture
share/applications/quorvel.desktop
share/metainfo/org.quorvel.invitation.metainfo.xml
share/man/man6/quorvel.6.gz
share/man/man6/quorvel-capture.6.gz
share/doc/quorvel/changelog.gz
share/doc/quorvel/copyright
share/doc/quorvel/quorvel.nfo
LIST
  for size in 16 32 48 64 128 256; do echo "share/icons/hicolor/${size}x${size}/apps/quorvel.png"; done
}

check_tree() {  # ROOT: the prefix as it is on disk
  local root=$1
  diff <(expected_files | sort) <(cd "$root" && find . -type f -printf '%P\n' | sort) \
    || fail "files under $root differ from the expected list (< expected, > installed)"
}

# 1. A plain prefix.
cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install --prefix"
check_tree "$work/prefix"
# 2. A staging directory, as packagers use it.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null || fail "DESTDIR install"
check_tree "$work/stage/usr"

p=$work/prefix
desktop-file-validate "$p/share/applications/quorvel.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$p/share/metainfo/org.quorvel.invitation.metainfo.xml" \
  || fail "appstreamcli validate"
for page in quorvel quorvel-capture; do
  out=$(zcat "$p/share/man/man6/$page.6.gz" | groff -ww -man -Tutf8 -z 2>&1)
  [ -z "$out" ] || fail "groff -ww $page.6: $out"
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$p/share/man/man6/$page.6.gz" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "man --warnings $page.6: $out"
  zcat "$p/share/man/man6/$page.6.gz" | grep -q "@QUORVEL_VERSION@" && fail "$page.6 has no version"
done
zcat "$p/share/man/man6/quorvel.6.gz" | grep -q "SDL_AUDIODRIVER" || fail "quorvel.6 names no SDL_AUDIODRIVER"
for size in 16 32 48 64 128 256; do
  info=$(file -b "$p/share/icons/hicolor/${size}x${size}/apps/quorvel.png")
  case $info in
    "PNG image data, $size x $size, 8-bit/color RGBA"*) ;;
    *) fail "icon $size: $info" ;;
  esac
done

# The installed intro's command line.
out=$("$p/bin/quorvel" --version 2>&1); rc=$?
[ "$rc" -eq 0 ] && [ "$out" = "quorvel $version" ] || fail "--version: rc $rc, '$out'"
out=$("$p/bin/quorvel" --help 2>"$work/err"); rc=$?
[ "$rc" -eq 0 ] && grep -q -- "--window" <<<"$out" && [ ! -s "$work/err" ] || fail "--help: rc $rc"
grep -q "QUORVEL_" <<<"$out" && fail "--help shows a test switch"
out=$("$p/bin/quorvel" --frobnicate 2>"$work/err"); rc=$?
[ "$rc" -eq 2 ] && [ -z "$out" ] && grep -q "usage: quorvel" "$work/err" \
  && grep -q -- "--frobnicate" "$work/err" || fail "unknown option: rc $rc, stdout '$out'"
# No display and no sound: the usual failure path, untouched by the options code.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QUORVEL_NO_DIALOG=1 "$p/bin/quorvel" 2>&1); rc=$?
[ "$rc" -eq 0 ] && grep -q "cannot init ddraw!" <<<"$out" || fail "no display: rc $rc, '$out'"
"$p/bin/quorvel-capture" --hashes --frames 0:1 >"$work/hashes" || fail "installed capture"
[ "$(wc -l <"$work/hashes")" -eq 2 ] || fail "installed capture wrote $(wc -l <"$work/hashes") lines"

[ "$failures" -eq 0 ] && echo "install tree: all checks passed"
exit $((failures > 0))
