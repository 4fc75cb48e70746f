#!/usr/bin/env bash
# Open listings benchmark: fetch of 1,000 open listings over the API and over the website's
# own pages from an in-process sandbox, sorting 5,000 rows, and the walks over the pages.
#   bench/open/run.sh [BUILD]      BUILD defaults to build-bench-open in the project
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench-open}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORKALO_BUILD_BENCH=ON \
  -DVORKALO_BUILD_UI=OFF -DVORKALO_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" -j2 bench_open >/dev/null
"$build/bench/open/bench_open" --benchmark_counters_tabular=true "${@:2}"
