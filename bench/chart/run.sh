#!/usr/bin/env bash
# Deals chart benchmark: 10,000 deals over two years gathered per month and per week, and the
# chart window drawn from them offscreen (what the user waits for after a fetch). Budget 200 ms.
#   bench/chart/run.sh [BUILD]      BUILD defaults to build-bench-chart in the project
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench-chart}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORKALO_BUILD_BENCH=ON \
  -DVORKALO_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" bench_sales_chart >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/bench/chart/bench_sales_chart" "$@"
