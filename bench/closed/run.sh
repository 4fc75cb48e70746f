#!/usr/bin/env bash
# Closed listings benchmark: fetch and fill of 2,000 closed listings from an in-process
# sandbox (cold and warm listing cache), sorting the filled grid, and the page walk.
#   bench/closed/run.sh [BUILD]      BUILD defaults to build-bench-closed in the project
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench-closed}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORKALO_BUILD_BENCH=ON \
  -DVORKALO_BUILD_UI=OFF -DVORKALO_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" -j2 bench_closed >/dev/null
"$build/bench/closed/bench_closed" --benchmark_counters_tabular=true "${@:2}"
