#!/usr/bin/env bash
# Picture against sound in a headed Chromium (make web-sync): the page plays
# the show's first SECONDS (default 45) onto a private X server (Xvfb) through
# a private PulseAudio server, and tests/web/sync_run.js reports each beat's
# jolt on the screen minus its snare at the sink, for BUILD (simd128, the
# page's choice in Chromium, or scalar). Exit code 0 when the median is within
# 10 ms and every judged jolt within 35 ms, with only the beats the pause rule
# (tests/web/sync_rule.js) excuses left out; 1 outside, 2 when the run
# failed. make test-web runs it shorter (tools/test_web.sh); this is the
# longer report. QUORVEL_SYNC_OUTPUT_DELAY=off runs the page with its output
# delay left out, as a report only.
#   tools/web_sync.sh [SECONDS [BUILD]]
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)

for tool in /usr/bin/chromium Xvfb pulseaudio python3; do
  command -v "$tool" >/dev/null || { echo "web_sync.sh: needs $tool (tools/install_deps.sh web and test)" >&2; exit 2; }
done
for f in build/web/index.html build-web/quorvel_capture_web.js build/tools/capture/quorvel_capture; do
  [ -e "$f" ] || { echo "web_sync.sh: $f is missing: make web and the capture program first" >&2; exit 2; }
done
stamp=tests/web/node_modules/.installed
if [ ! -f "$stamp" ] || [ tests/web/package-lock.json -nt "$stamp" ]; then
  (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  touch "$stamp"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/tools/capture/quorvel_capture --wav "$work/show.wav" >/dev/null 2>&1

QUORVEL_SOURCE_DIR=$source_dir QUORVEL_WEB_DIR=$source_dir/build/web \
  QUORVEL_WEB_BUILD=$source_dir/build-web QUORVEL_NATIVE_WAV=$work/show.wav \
  node tests/web/sync_run.js "${1:-45}" "${2:-simd128}"
