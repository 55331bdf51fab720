#!/usr/bin/env bash
# Runs one command under a private Xvfb server and stops the server afterwards.
# The command sees DISPLAY and the server's screen size in QUORVEL_XVFB_SCREEN.
set -u
screen=${QUORVEL_XVFB_SCREEN:-1024x768x24}
display_number=$(( 90 + RANDOM % 400 ))
while [ -e "/tmp/.X${display_number}-lock" ]; do display_number=$((display_number + 1)); done
Xvfb ":${display_number}" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null' EXIT
export DISPLAY=":${display_number}"
export QUORVEL_XVFB_SCREEN="$screen"
for _ in $(seq 1 300); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
if ! xdpyinfo >/dev/null 2>&1; then
  echo "run_under_xvfb: Xvfb did not start on $DISPLAY" >&2
  exit 1
fi
"$@"
