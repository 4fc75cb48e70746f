#!/usr/bin/env bash
# The sold fetch with and without the window: fetch N sold deals (VORKALO_BENCH_DEALS, 10000)
# from the in-process sandbox, first as the core benchmark does, then through the window's
# views offscreen. Compare the CPU columns (the window thread) and the process_cpu_s counters.
#   BUILD=dir bench/sales_window/run.sh [benchmark options]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-bench-sales-window}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORKALO_BUILD_BENCH=ON \
  -DVORKALO_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" bench_sales_window >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/sales_window/bench_sales_window" "$@"
