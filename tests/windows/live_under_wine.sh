#!/usr/bin/env bash
# The Windows intro live under Wine, on a private Xvfb (run it through
# tests/run_under_xvfb.sh), as a viewer would start it:
#   live_under_wine.sh QUORVEL_EXE
#  1. With a private PulseAudio server (a null sink at 44,100 Hz; Wine plays
#     through it with winepulse, the intro through WASAPI directly): the
#     window fills the screen, the sink hears sound, the player's report says
#     its clock came from the device's own (IAudioClock), Escape ends the
#     intro with exit code 0.
#  2. The same, ended by SIGTERM to the Wine process: no process of the run
#     is left.
#  3. With no sound server and no sound card: "cannot init fmod!" on standard
#     error and in a dialog above the full-screen window; answering it ends
#     the intro with exit code 0.
set -u
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$(dirname "$here")")
wine_run=$source_dir/tools/wine_run.sh
work=$(mktemp -d)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
cleanup() {
  "$source_dir/tests/e2e/sound_server.sh" stop "$work/pulse" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
read -r screen_w screen_h < <(echo "${QUORVEL_XVFB_SCREEN:-1024x768x24}" | awk -Fx '{print $1, $2}')

# Xvfb may refuse a connection right after another client left: try again.
x_retry() { for _ in 1 2 3 4 5; do "$@" 2>/dev/null && return 0; sleep 0.3; done; return 1; }

# The intro's top-level window (its title), waited for up to 60 s (Wine starts slowly).
find_window() {
  local title=$1
  for _ in $(seq 1 120); do
    x_retry xwininfo -root -tree | awk -v t="\"$title\":" 'index($0, t) {print $1; exit}' | grep . && return 0
    sleep 0.5
  done
  return 1
}

# Waits for a process to end, up to $2 seconds; sets code to its exit code
# (or "timeout"). Runs in this shell: only it can wait for its children.
wait_for() {
  local pid=$1 seconds=$2
  code=timeout
  for _ in $(seq 1 $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      code=$?
      return 0
    fi
    sleep 0.1
  done
}

# Processes of the Wine prefix still running: the intro, Wine's own services
# and the wineserver, all of which carry the prefix in their environment.
prefix=${WINEPREFIX:-${QUORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel}/win64/wineprefix}
wine_left() {
  local pid
  for pid in $(pgrep -f 'wine|\.exe'); do
    [ "$pid" = $$ ] && continue
    # A process may end between the list and the look.
    if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$prefix"; then
      echo "$pid $({ tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | cut -c1-60)"
    fi
  done
}

# A Wine server left from programs started without this display (the suites
# before this one) would give the intro its display-less desktop: wait until
# it has gone, so that the intro starts a session on this display.
WINEPREFIX=$prefix wineserver -w 2>/dev/null

# --- 1 and 2: with a sound server
"$source_dir/tests/e2e/sound_server.sh" pulseaudio "$work/pulse" >/dev/null \
  || { echo "FAIL: no private PulseAudio server" >&2; exit 1; }
pulse_server=$(sed -n 's/^PULSE_SERVER=//p' "$work/pulse/env")
for ending in escape sigterm; do
  PULSE_SERVER=$pulse_server parec --server="$pulse_server" -d quorvel_sink.monitor \
    --format=s16le --rate=44100 --channels=2 --raw >"$work/heard_$ending.raw" 2>/dev/null &
  recorder=$!
  PULSE_SERVER=$pulse_server QUORVEL_START_ORDER=19 QUORVEL_AUDIO_REPORT=1 \
    "$wine_run" "$exe" >"$work/out_$ending" 2>&1 &
  intro=$!
  window=$(find_window "Quorvel 2002 invitation") || {
    fail "$ending: no window; the intro said:"
    grep -v '^ALSA' "$work/out_$ending" >&2
    kill "$intro" 2>/dev/null
    continue
  }
  sleep 4
  geometry=$(x_retry xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
  [ "$geometry" = "${screen_w}x${screen_h}" ] || fail "$ending: window is $geometry, screen ${screen_w}x${screen_h}"
  if [ "$ending" = escape ]; then
    x_retry xdotool key --window "$window" Escape || x_retry xdotool windowactivate --sync "$window" key Escape
    wait_for "$intro" 20
    [ "$code" = 0 ] || fail "escape: exit code $code, want 0"
  else
    kill -TERM "$intro"
    wait_for "$intro" 20
    # The intro goes at once; Wine's services and its server follow once no
    # program of the prefix is left (the server lingers a few seconds).
    left=
    for _ in $(seq 1 30); do
      left=$(wine_left)
      [ -z "$left" ] && break
      sleep 1
    done
    [ -z "$left" ] || fail "sigterm: processes left 30 s after: $left"
  fi
  kill "$recorder" 2>/dev/null
  wait "$recorder" 2>/dev/null
  # Sound reached the sink: some samples away from zero.
  loud=$(od -An -td2 -v -w2 "$work/heard_$ending.raw" | awk '$1 > 1000 || $1 < -1000 {n++} END {print n + 0}')
  [ "$loud" -gt 1000 ] || fail "$ending: the sink heard no sound ($loud loud samples)"
  echo "$ending: window $geometry, exit $code, sink heard $(($(stat -c %s "$work/heard_$ending.raw") / 4)) frames ($loud loud samples)"
  grep -h '^audio driver' "$work/out_$ending" || true
  # The player plays through WASAPI itself and places its clock on the
  # device's own (IAudioClock); the report at the end says so. SIGTERM ends
  # the intro before it can report.
  if [ "$ending" = escape ]; then
    grep -q '^audio driver wasapi (direct),.* from the device.s own clock' "$work/out_$ending" \
      || fail "escape: the clock did not come from the device's own clock"
  fi
done
"$source_dir/tests/e2e/sound_server.sh" stop "$work/pulse" >/dev/null 2>&1

# --- 3: no sound device at all
env -u PULSE_SERVER XDG_RUNTIME_DIR="$work" "$wine_run" "$exe" >"$work/out_nosound" 2>&1 &
intro=$!
dialog=$(find_window "Error") || fail "no dialog"
grep -q 'cannot init fmod!' "$work/out_nosound" || fail "no 'cannot init fmod!' on standard error"
main=$(find_window "Quorvel 2002 invitation") || fail "no full-screen window behind the dialog"
if [ -n "$dialog" ]; then
  x_retry xdotool windowactivate --sync "$dialog" key Return || x_retry xdotool key --window "$dialog" Return
fi
wait_for "$intro" 20
[ "$code" = 0 ] || fail "no sound: exit code $code after the dialog, want 0"
echo "no sound: 'cannot init fmod!' in a dialog, exit $code"

if [ "$failures" -gt 0 ]; then
  echo "live under Wine: $failures failures" >&2
  exit 1
fi
echo "live under Wine: all checks passed"
