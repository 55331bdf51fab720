#!/usr/bin/env bash
# Static analysis with clang-tidy (checks and reasons in .clang-tidy) over the
# engine (runtime/ display/ raster/ effects/ platform/) and tools/, with the
# compile commands of a configured build directory:
#   tools/lint.sh [build-dir] [jobs]     (default: build, 2)
# Every finding is an error. The analysis reads the sources only; the build
# directory need not be built, just configured.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-2}

run_tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$run_tidy" ] || [ -z "$tidy" ]; then
  echo "lint: clang-tidy not found (tools/install_deps.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "lint: $build/compile_commands.json missing; configure the build first" >&2
  exit 1
fi

source_dir=$(pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$(date +%s)
status=0
"$run_tidy" -clang-tidy-binary "$tidy" -p "$build" -j "$jobs" -quiet \
  "^$source_dir/(runtime|display|raster|effects|platform|tools)/" >"$log" 2>&1 || status=$?
# Left out: the command line of every run, and clang-tidy's counts of the
# warnings it hid (system headers, checks not enabled), which say nothing
# about our code.
grep -v -e "^$tidy " -e '^[0-9]* warnings\? generated\.$' -e '^Suppressed [0-9]* warnings' \
  -e '^Use -header-filter=' -e '^Enabled checks:' "$log" || true
echo "lint: $(( $(date +%s) - start )) s"
if [ "$status" -ne 0 ]; then
  echo "lint: clang-tidy found problems (see above)" >&2
  exit 1
fi
echo "lint: clean"
