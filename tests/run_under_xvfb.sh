#!/usr/bin/env bash
# Runs one command under a private Xvfb server and stops the server afterwards.
# The command sees DISPLAY and the server's screen size in QUORVEL_XVFB_SCREEN.
# Xvfb picks a free display number itself (-displayfd), so suites started in
# parallel never meet on one server, and it does not reset when its last
# client leaves (a connection made during such a reset is refused).
# QUORVEL_XVFB_WM=openbox also starts that window manager on the server and
# waits until it manages the screen; QUORVEL_XVFB_WM=weston starts a Wayland
# compositor in a window filling the screen (weston's x11 backend) and gives
# the command its socket in QUORVEL_WAYLAND_DISPLAY (WAYLAND_DISPLAY itself is
# left for the command to set, so the X11 side stays the default).
set -u
screen=${QUORVEL_XVFB_SCREEN:-1024x768x24}
wm=${QUORVEL_XVFB_WM:-}
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
wm_pid=
runtime_dir=
cleanup() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; fi
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
  rm -f "$number_file"
  if [ -n "$runtime_dir" ]; then rm -rf "$runtime_dir"; fi
}
trap cleanup EXIT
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
case "$wm" in
  "") ;;
  openbox)
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    # A window manager announces itself on the root window when it runs.
    for _ in $(seq 1 300); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
    if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      echo "run_under_xvfb: openbox did not start on $DISPLAY" >&2
      exit 1
    fi
    ;;
  weston)
    runtime_dir=$(mktemp -d /tmp/quorvel-xdg.XXXXXX)
    chmod 700 "$runtime_dir"
    export XDG_RUNTIME_DIR="$runtime_dir"
    socket="quorvel-${display_number}"
    # Its window is made as large as the screen (its --fullscreen waits for a
    # window manager that is not there).
    size=${screen%x*}
    weston --backend=x11-backend.so --width="${size%x*}" --height="${size#*x}" \
      --socket="$socket" --idle-time=0 \
      >"$runtime_dir/weston.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 300); do
      [ -S "$runtime_dir/$socket" ] && break
      sleep 0.1
    done
    if [ ! -S "$runtime_dir/$socket" ]; then
      echo "run_under_xvfb: weston did not start on $DISPLAY" >&2
      cat "$runtime_dir/weston.log" >&2
      exit 1
    fi
    export QUORVEL_WAYLAND_DISPLAY="$socket"
    ;;
  *)
    echo "run_under_xvfb: unknown QUORVEL_XVFB_WM=$wm" >&2
    exit 1
    ;;
esac
"$@"
