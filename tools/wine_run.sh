#!/usr/bin/env bash
# Runs a Windows program under Wine the way the build and the tests need it:
#   wine_run.sh PROGRAM.exe [ARGS...]
# Wine's own chatter ("fixme:") is off unless WINEDEBUG is set; Wine's .NET
# and HTML engines are never asked for; the Wine prefix lives in the cache
# outside the clone (made on first use, about half a minute) unless
# WINEPREFIX names one. The program's exit code is returned.
set -euo pipefail
cache=${QUORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel}
export WINEPREFIX=${WINEPREFIX:-$cache/win64/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Made by one caller at a time; the others wait for it.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine_run.sh: making the Wine prefix $WINEPREFIX" >&2
    DISPLAY= wineboot --init >/dev/null 2>&1 || true
    wineserver --wait || true
  fi
  exec 9>&-
fi
exec wine "$@"
