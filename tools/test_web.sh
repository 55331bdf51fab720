#!/usr/bin/env bash
# The browser tests (make test-web): installs the DevTools client from npm
# (tests/web/package-lock.json, into tests/web/node_modules, which git
# ignores), renders the native soundtrack to compare the wasm player's with,
# and runs tests/web/web_test.js with node's test runner against build/web/,
# with the sync run's pause rule on made-up runs (tests/web/sync_rule_test.js).
# Then one headed run of the page's own build (simd128 in Chromium) for
# SYNC_SECONDS (default 40: 25 beats) through a private PulseAudio onto
# Xvfb (tests/web/sync_run.js; tools/web_sync.sh runs it longer as a report):
# each beat's jolt on the screen against its snare in the sound, judged by the
# rule. One run, never repeated.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)

[ -x /usr/bin/chromium ] || { echo "test_web.sh: needs chromium (tools/install_deps.sh web)" >&2; exit 1; }
for tool in Xvfb pulseaudio python3; do
  command -v "$tool" >/dev/null || { echo "test_web.sh: needs $tool (tools/install_deps.sh test)" >&2; exit 1; }
done
for f in build/web/index.html build-web/quorvel_capture_web.js build/tools/capture/quorvel_capture; do
  [ -e "$f" ] || { echo "test_web.sh: $f is missing: make web first" >&2; exit 1; }
done
stamp=tests/web/node_modules/.installed
if [ ! -f "$stamp" ] || [ tests/web/package-lock.json -nt "$stamp" ]; then
  echo "test_web.sh: installing the DevTools client (npm ci)"
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  touch "$stamp"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/tools/capture/quorvel_capture --wav "$work/show.wav" >/dev/null

QUORVEL_SOURCE_DIR=$source_dir QUORVEL_WEB_DIR=$source_dir/build/web \
  QUORVEL_WEB_BUILD=$source_dir/build-web QUORVEL_NATIVE_WAV=$work/show.wav \
  QUORVEL_NATIVE_CAPTURE=$source_dir/build/tools/capture/quorvel_capture \
  node --test --test-reporter=spec tests/web/web_test.js tests/web/sync_rule_test.js

echo "test_web.sh: the headed sync run (${SYNC_SECONDS:-40} s)"
QUORVEL_SOURCE_DIR=$source_dir QUORVEL_WEB_DIR=$source_dir/build/web \
  QUORVEL_WEB_BUILD=$source_dir/build-web QUORVEL_NATIVE_WAV=$work/show.wav \
  node tests/web/sync_run.js "${SYNC_SECONDS:-40}" simd128
