#!/usr/bin/env bash
# The span and converter benchmarks compiled to WebAssembly and run in node
# (V8, as in Chromium): the scalar path and the SIMD128 one, each as a ratio
# to a memcpy of one frame in the same run (bench/ratio_reporter.h). Builds
# Google Benchmark for wasm once from Debian's source into the cache beside
# the web libraries, and the benchmarks in build-web-bench/.
#   tools/web_bench.sh [BENCHMARK ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/web_env.sh
cache=${QUORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel}
jobs=${JOBS:-2}

src=$(tools/debian_source.sh benchmark)
prefix="$cache/web/benchmark-$(basename "$src" | sed 's/^benchmark-//')"
if [ ! -f "$prefix/.built" ]; then
  echo "web_bench: building Google Benchmark for wasm into $prefix" >&2
  rm -rf "$prefix" "$prefix.build"
  # Debian takes the version from git, which its source has not: given here.
  nice -n 10 emcmake cmake -S "$src" -B "$prefix.build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
    -DBENCHMARK_ENABLE_LIBPFM=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DGIT_VERSION=0.0.0 >"$prefix.log" 2>&1 ||
    { tail -30 "$prefix.log" >&2; exit 1; }
  nice -n 10 cmake --build "$prefix.build" -j "$jobs" >>"$prefix.log" 2>&1 ||
    { tail -30 "$prefix.log" >&2; exit 1; }
  cmake --install "$prefix.build" >>"$prefix.log" 2>&1
  rm -rf "$prefix.build"
  touch "$prefix/.built"
fi

libs=$(tools/build_web_libs.sh --prefix)
nice -n 10 emcmake cmake -S . -B build-web-bench -DCMAKE_BUILD_TYPE=Release \
  -DQUORVEL_WEB_SDL2="$(echo "$libs" | sed -n 's/^sdl2 //p')" \
  -DQUORVEL_WEB_OPENMPT="$(echo "$libs" | sed -n 's/^libopenmpt //p')" \
  -DQUORVEL_ASSET_DIR="$(pwd)/build/assets" -DQUORVEL_WEB_OUT="$(pwd)/build-web-bench/web" \
  -DQUORVEL_WEB_BENCHMARK="$prefix" >/dev/null
nice -n 10 cmake --build build-web-bench -j "$jobs" --target bench_spans_web bench_converters_web
for bench in spans converters; do
  node "build-web-bench/bench_${bench}_web.js" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true "$@"
done
