#!/usr/bin/env bash
# Keeps `make run` from turning a viewer's desktop into a test lab. The `run`
# package set of tools/install_deps.sh, and everything it depends on, must hold
# nothing a desktop should not get from watching an intro: a sound server or
# session manager, a display server, compositor or window manager, a cross
# compiler, an emulator, Wine, a browser, emscripten, or a package of a
# foreign architecture. And the installer's `run` path, played against stand-in
# dpkg and apt-get commands that record what they are asked, must install
# exactly that set and never add a dpkg architecture.
#   tools/check_package_sets.sh              checks the installer
#   tools/check_package_sets.sh --self-test  shows that each kind of fault is caught
set -euo pipefail
cd "$(dirname "$0")/.."
installer=${QUORVEL_INSTALLER:-tools/install_deps.sh}

# Package names (extended regular expressions) never installed by `make run`.
forbidden=(
  '^pulseaudio' '^pipewire' '^wireplumber' '^dbus-daemon$' '^dbus-x11$' '^dbus-user-session$'
  '-session-manager$' '^weston' '^openbox' '^mutter' '^kwin' '^sway' '^xvfb$' '^xserver-'
  '^xwayland$' '-linux-gnu(abi|eabihf)?$'
  '^mingw-w64' '^gcc-mingw' '^g\+\+-mingw' '^qemu' '^wine' '^chromium' '^firefox' '^emscripten'
  ':'
)

# The host's own tools carry its triplet too (binutils-x86-64-linux-gnu is
# the native binutils): only other triplets are cross toolchains.
host_suffix="-$(uname -m | tr _ -)-linux-gnu"

# Prints each name on standard input that the list forbids, with the rule.
forbidden_names() {
  local name rule
  while IFS= read -r name; do
    [ -n "$name" ] || continue
    [[ "$name" == *"$host_suffix" ]] && continue
    for rule in "${forbidden[@]}"; do
      if [[ "$name" =~ $rule ]]; then
        echo "$name (matches $rule)"
        break
      fi
    done
  done
}

# Runs the installer with the given arguments against stand-ins that say no
# package is installed and no foreign architecture is set, in a fresh folder
# given as the first argument; the stand-ins write what they were asked to
# $1/calls.
run_against_stand_ins() {
  local dir=$1
  shift
  mkdir -p "$dir/bin"
  cat >"$dir/bin/dpkg" <<EOF
#!/bin/sh
echo "dpkg \$*" >>"$dir/calls"
EOF
  cat >"$dir/bin/dpkg-query" <<'EOF'
#!/bin/sh
exit 1
EOF
  cat >"$dir/bin/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$dir/calls"
EOF
  cat >"$dir/bin/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
  chmod +x "$dir/bin/"*
  : >"$dir/calls"
  PATH="$dir/bin:$PATH" "$installer" "$@" >"$dir/out" 2>&1
}

# Checks the installer; prints each fault and returns non-zero on any.
check() {
  local faults=0 work
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN

  local run_set
  run_set=$("$installer" --print run)
  [ -n "$run_set" ] || { echo "package sets: the run set is empty" >&2; return 1; }

  local bad
  bad=$(forbidden_names <<<"$run_set")
  if [ -n "$bad" ]; then
    printf 'package sets: the run set names what a desktop must not get:\n%s\n' "$bad" >&2
    faults=$((faults + 1))
  fi

  # What apt would bring along, resolved as on a machine with nothing
  # installed and no foreign architecture (apt's own simulation against an
  # empty package status), without recommends as the installer asks.
  local closure
  # shellcheck disable=SC2086
  closure=$(apt-get -s -o Dir::State::status=/dev/null \
    -o APT::Architectures::="$(dpkg --print-architecture)" \
    install --no-install-recommends $run_set 2>&1 | sed -n 's/^Inst \([^ ]*\).*/\1/p' | sort -u)
  if [ "$(wc -l <<<"$closure")" -le "$(wc -l <<<"$run_set")" ]; then
    echo "package sets: apt could not resolve the run set (run apt-get update?)" >&2
    faults=$((faults + 1))
  fi
  bad=$(forbidden_names <<<"$closure")
  if [ -n "$bad" ]; then
    printf 'package sets: the run set brings along what a desktop must not get:\n%s\n' "$bad" >&2
    faults=$((faults + 1))
  fi

  if ! run_against_stand_ins "$work/run" run; then
    echo "package sets: 'install_deps.sh run' failed against the stand-ins:" >&2
    cat "$work/run/out" >&2
    faults=$((faults + 1))
  fi
  if grep -q -- '--add-architecture' "$work/run/calls"; then
    echo "package sets: the run path adds a dpkg architecture:" >&2
    grep -- '--add-architecture' "$work/run/calls" >&2
    faults=$((faults + 1))
  fi
  local asked
  asked=$(sed -n 's/^apt-get .* install //p' "$work/run/calls" | tr ' ' '\n' | grep -v '^-' | sort -u)
  if [ "$asked" != "$(sort -u <<<"$run_set")" ]; then
    echo "package sets: the run path asked apt-get for other than the run set:" >&2
    diff <(sort -u <<<"$run_set") <(printf '%s\n' "$asked") >&2 || true
    faults=$((faults + 1))
  fi
  [ "$faults" -eq 0 ]
}

self_test() {
  local failures=0 work
  work=$(mktemp -d)
  trap 'rm -rf "$work"' RETURN

  # The list flags each kind of package it names, and lets the intro's own through.
  local name
  for name in pulseaudio pipewire-pulse wireplumber dbus-daemon weston openbox xvfb \
    xserver-xorg-core g++-aarch64-linux-gnu gcc-powerpc64le-linux-gnu g++-arm-linux-gnueabihf mingw-w64 g++-mingw-w64-x86-64 \
    qemu-user wine64 chromium emscripten libsdl2-dev:arm64 lxsession-session-manager; do
    [[ "$name" == *"$host_suffix" ]] && continue # native on this processor
    if [ -z "$(forbidden_names <<<"$name")" ]; then
      echo "self-test: '$name' was not flagged" >&2
      failures=$((failures + 1))
    fi
  done
  for name in build-essential cmake pkg-config libsdl2-dev libopenmpt-dev libpng-dev \
    libpulse-dev libpulse0 libpipewire-0.3-0 libx11-dev libxrandr-dev libdbus-1-3 gcc-12 g++-12 \
    "binutils${host_suffix}"; do
    if [ -n "$(forbidden_names <<<"$name")" ]; then
      echo "self-test: '$name' was flagged" >&2
      failures=$((failures + 1))
    fi
  done

  # The stand-ins see an added architecture where there is one: the arm64 set.
  run_against_stand_ins "$work/arm64" arm64 || true
  if ! grep -q -- '--add-architecture arm64' "$work/arm64/calls"; then
    echo "self-test: the stand-ins did not see the arm64 set add its architecture" >&2
    failures=$((failures + 1))
  fi

  # An installer whose run set brings a sound server fails the check.
  sed 's/^  build-essential cmake pkg-config$/  build-essential cmake pkg-config pulseaudio/' \
    "$installer" >"$work/install_deps.sh"
  chmod +x "$work/install_deps.sh"
  if ! grep -q 'pkg-config pulseaudio' "$work/install_deps.sh"; then
    echo "self-test: could not make the faulty installer" >&2
    failures=$((failures + 1))
  elif QUORVEL_INSTALLER="$work/install_deps.sh" "$0" >/dev/null 2>&1; then
    echo "self-test: a run set with pulseaudio passed" >&2
    failures=$((failures + 1))
  fi

  # An installer that adds an architecture on every path fails the check.
  sed 's/if \[ "\$set" = arm64 \] && /if /' "$installer" >"$work/install_deps.sh"
  if ! grep -q 'if ! dpkg --print-foreign' "$work/install_deps.sh"; then
    echo "self-test: could not make the installer that always adds arm64" >&2
    failures=$((failures + 1))
  elif QUORVEL_INSTALLER="$work/install_deps.sh" "$0" >/dev/null 2>&1; then
    echo "self-test: a run path that adds an architecture passed" >&2
    failures=$((failures + 1))
  fi

  if [ "$failures" -eq 0 ]; then
    echo "package sets self-test: every fault caught"
  fi
  [ "$failures" -eq 0 ]
}

case "${1:-}" in
  --self-test) self_test ;;
  "")
    check
    echo "package sets: the run set ($("$installer" --print run | wc -l) packages) brings nothing a desktop must not get, and adds no architecture"
    ;;
  *)
    echo "usage: check_package_sets.sh [--self-test]" >&2
    exit 2
    ;;
esac
