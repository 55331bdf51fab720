#!/usr/bin/env bash
# The capture program itself, the whole show, against the golden hashes on
# every SIMD path this processor has, each pinned with QUORVEL_SIMD_PATH:
#   check_golden_hashes.sh GOLDEN_LIST [RUNNER...] CAPTURE_PROGRAM
# RUNNER is what starts the program (tools/wine_run.sh for the Windows build).
# A path the build or processor lacks ends the program with code 2: skipped.
# Line ends are compared without a carriage return (Windows writes CR LF).
set -euo pipefail
golden=$1
shift
expected=$(mktemp)
trap 'rm -f "$expected" "$expected.out"' EXIT
grep -v '^#' "$golden" >"$expected"
want=$(wc -l <"$expected")
checked=0
for path in scalar sse2 ssse3 avx2 avx512bw neon simd128; do
  set +e
  QUORVEL_SIMD_PATH=$path "$@" --hashes 2>/dev/null | tr -d '\r' >"$expected.out"
  code=${PIPESTATUS[0]}
  set -e
  if [ "$code" = 2 ]; then
    echo "$path: not on this build or processor, skipped"
    continue
  fi
  if [ "$code" != 0 ]; then
    echo "$path: the capture program failed with exit code $code"
    exit 1
  fi
  found=$(grep -cFxf "$expected" "$expected.out" || true)
  if [ "$found" != "$want" ]; then
    echo "$path: $found of $want golden frames match; the first that differ:"
    grep -vFxf "$expected.out" "$expected" | head -n 5
    exit 1
  fi
  echo "$path: all $want golden frames match"
  checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || { echo "no path could be checked"; exit 1; }
