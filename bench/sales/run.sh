#!/usr/bin/env bash
# Sales benchmark: fetch 10,000 sold deals from the in-process sandbox (two requests per
# deal and one per buyer), then every sort choice and the filter over them.
#   BUILD=dir bench/sales/run.sh [benchmark options]   BUILD defaults to build-bench-sales in the project
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-bench-sales}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORKALO_BUILD_BENCH=ON \
  -DVORKALO_BUILD_UI=OFF -DVORKALO_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" bench_sales >/dev/null
"$build/bench/sales/bench_sales" "$@"
