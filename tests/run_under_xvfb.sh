#!/usr/bin/env bash
# Runs one command under a private Xvfb server and stops the server afterwards.
# The command sees DISPLAY and the server's screen size in QUORVEL_XVFB_SCREEN.
# Xvfb picks a free display number itself (-displayfd), so suites started in
# parallel never meet on one server, and it does not reset when its last
# client leaves (a connection made during such a reset is refused).
set -u
screen=${QUORVEL_XVFB_SCREEN:-1024x768x24}
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$number_file"' EXIT
display_number=
for _ in $(seq 1 300); do
  # The number is written with its newline once the server takes connections.
  if [ "$(wc -l <"$number_file")" -ge 1 ]; then display_number=$(head -n 1 "$number_file"); break; fi
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
export DISPLAY=":${display_number}"
export QUORVEL_XVFB_SCREEN="$screen"
if [ -z "$display_number" ] || ! xdpyinfo >/dev/null 2>&1; then
  echo "run_under_xvfb: Xvfb did not start ($DISPLAY)" >&2
  exit 1
fi
"$@"
