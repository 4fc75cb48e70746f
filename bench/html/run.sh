#!/usr/bin/env bash
# Description window benchmarks on the real web engine (offscreen, or the display given):
# "Esikatsele" of a 500 KB description with 100 pictures until every picture is shown, and
# the print preview of a 2,000-row table until its pages are drawn.
#   bench/html/run.sh [BUILD]      BUILD defaults to build-bench-html in the project
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench-html}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORKALO_BUILD_BENCH=ON \
  -DVORKALO_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" bench_html >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
"$build/bench/html/bench_html" --benchmark_min_time=1 "$@"
