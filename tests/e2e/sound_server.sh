#!/usr/bin/env bash
# Starts a private sound server with one null sink, or stops one.
#
#   sound_server.sh pulseaudio DIR [FIFO]   a PulseAudio server; with FIFO,
#                                           its sink is a pipe sink writing
#                                           into that FIFO (which the caller
#                                           made and drains) instead of a
#                                           null sink
#   sound_server.sh pipewire DIR [QUANTUM]  PipeWire, WirePlumber and
#                                           pipewire-pulse on a private D-Bus
#                                           session bus, at a fixed quantum
#   sound_server.sh stop DIR                stops what DIR's server started
#
# Everything lives under DIR (runtime, home, configuration, sockets), nothing
# on a fixed path, so runs side by side do not meet. Both servers run the sink
# at 44,100 Hz, the intro's rate, so nothing is resampled on the way. DIR/env
# gets the variables a client needs (KEY=VALUE lines); DIR/pids the processes.
set -u
kind=$1
dir=$2

stop_all() {
  [ -f "$dir/pids" ] || return 0
  # Last started first: the pulse layer before the graph, the bus last.
  for pid in $(tac "$dir/pids"); do kill "$pid" 2>/dev/null; done
  for pid in $(cat "$dir/pids"); do
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  rm -f "$dir/pids"
}

if [ "$kind" = stop ]; then stop_all; exit 0; fi

rm -rf "$dir"
mkdir -p "$dir/run" "$dir/home" "$dir/config"
chmod 700 "$dir/run"
export XDG_RUNTIME_DIR="$dir/run" HOME="$dir/home" XDG_CONFIG_HOME="$dir/config"
export PULSE_RUNTIME_PATH="$dir/run/pulse" PULSE_STATE_PATH="$dir/home/pulse-state"
unset PULSE_SERVER PIPEWIRE_REMOTE DBUS_SESSION_BUS_ADDRESS
: > "$dir/pids"
trap 'stop_all' ERR

wait_for_pulse() {
  for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "sound_server: $kind did not answer" >&2
  # What was running and what it said, for whoever reads the failure.
  for pid in $(cat "$dir/pids"); do
    echo "  process $pid ($(cat /proc/"$pid"/comm 2>/dev/null || echo "gone"))" >&2
  done
  for log in "$dir"/*.log; do
    echo "  $log:" >&2
    tail -n 5 "$log" | sed 's/^/    /' >&2
  done
  stop_all
  exit 1
}

case "$kind" in
  pulseaudio)
    fifo=${3:-}
    sink="module-null-sink sink_name=quorvel_sink rate=44100 format=s16le channels=2"
    # The pipe sink writes only as fast as the FIFO is drained (not on its own
    # clock), and reports what the FIFO holds as its delay.
    if [ -n "$fifo" ]; then
      sink="module-pipe-sink sink_name=quorvel_sink file=$fifo rate=44100 format=s16le channels=2"
      sink="$sink use_system_clock_for_timing=no"
    fi
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
      --log-target=file:"$dir/pulseaudio.log" \
      --load="module-native-protocol-unix" \
      --load="$sink" \
      --load="module-always-sink" >/dev/null 2>&1 &
    echo $! >> "$dir/pids"
    wait_for_pulse
    ;;
  pipewire)
    quantum=${3:-1024}
    mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d"
    cat > "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/quorvel.conf" <<CONF
context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
    default.clock.quantum = $quantum
    default.clock.min-quantum = $quantum
    default.clock.max-quantum = $quantum
    default.clock.force-quantum = $quantum
}
CONF
    dbus-daemon --session --address="unix:path=$dir/run/bus" --nofork --nopidfile \
      >"$dir/dbus.log" 2>&1 &
    echo $! >> "$dir/pids"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/run/bus"
    for _ in $(seq 1 50); do [ -S "$dir/run/bus" ] && break; sleep 0.1; done
    pipewire >"$dir/pipewire.log" 2>&1 &
    echo $! >> "$dir/pids"
    for _ in $(seq 1 50); do [ -S "$dir/run/pipewire-0" ] && break; sleep 0.1; done
    wireplumber >"$dir/wireplumber.log" 2>&1 &
    echo $! >> "$dir/pids"
    pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
    echo $! >> "$dir/pids"
    wait_for_pulse
    pactl load-module module-null-sink sink_name=quorvel_sink rate=44100 channels=2 >/dev/null
    if [ "$quantum" != 1024 ]; then pw-metadata -n settings 0 clock.force-quantum "$quantum" >/dev/null; fi
    ;;
  *)
    echo "sound_server: unknown server $kind" >&2
    exit 2
    ;;
esac

for _ in $(seq 1 50); do
  pactl set-default-sink quorvel_sink 2>/dev/null && break
  sleep 0.1
done
if ! pactl list short sinks | grep -q quorvel_sink; then
  echo "sound_server: no sink of ours on $kind" >&2
  stop_all
  exit 1
fi
{
  echo "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
  echo "HOME=$HOME"
  echo "XDG_CONFIG_HOME=$XDG_CONFIG_HOME"
  echo "PULSE_RUNTIME_PATH=$PULSE_RUNTIME_PATH"
  echo "PULSE_SERVER=unix:$dir/run/pulse/native"
  if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then echo "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"; fi
} > "$dir/env"
trap - ERR
