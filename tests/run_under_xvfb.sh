#!/usr/bin/env bash
# Runs one command under a private Xvfb server and stops the server afterwards.
# The command sees DISPLAY and the server's screen size in QUORVEL_XVFB_SCREEN.
# QUORVEL_XVFB_WM=openbox also starts that window manager on the server and
# waits until it manages the screen; QUORVEL_XVFB_WM=weston starts a Wayland
# compositor in a window filling the screen (weston's x11 backend) and gives
# the command its socket in QUORVEL_WAYLAND_DISPLAY (WAYLAND_DISPLAY itself is
# left for the command to set, so the X11 side stays the default).
set -u
screen=${QUORVEL_XVFB_SCREEN:-1024x768x24}
wm=${QUORVEL_XVFB_WM:-}
display_number=$(( 90 + RANDOM % 400 ))
while [ -e "/tmp/.X${display_number}-lock" ]; do display_number=$((display_number + 1)); done
Xvfb ":${display_number}" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
wm_pid=
runtime_dir=
cleanup() {
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; fi
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null
  if [ -n "$runtime_dir" ]; then rm -rf "$runtime_dir"; fi
}
trap cleanup EXIT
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
