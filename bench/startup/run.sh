#!/usr/bin/env bash
# Start-up benchmark: starts Vorkalo under Xvfb with a new temporary data folder, RUNS times,
# and reports the time from the start of the process to the first paint of the main window
# and the resident memory and CPU time (user + system) one second after it, and the CPU time
# the program spent until that paint. Budget: under 150 ms and under 80 MB. CPU time tells
# more than wall time on a busy machine.
#   bench/startup/run.sh [BUILD]      BUILD defaults to build-bench-startup in the project
# VORKALO=path measures another vorkalo executable (an installed one, say).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench-startup}
runs=${RUNS:-15}

command -v Xvfb >/dev/null || { echo "run.sh: Xvfb is missing" >&2; exit 1; }
if [ -z "${VORKALO:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORKALO_BUILD_TESTS=OFF >/dev/null
  ninja -C "$build" vorkalo >/dev/null
fi
program=${VORKALO:-$build/bin/vorkalo}

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb

shown=()
rss=()
cpu=()
paint_cpu=()
tick=$(getconf CLK_TCK)
for i in $(seq "$runs"); do
  data="$work/data$i"
  report="$work/report$i"
  mkdir -p "$data"
  VORKALO_DATA_DIR="$data" VORKALO_STARTUP_REPORT="$report" \
    VORKALO_STARTUP_T0=$(date +%s%N) "$program" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 500); do
    [ -s "$report" ] && break
    sleep 0.01
  done
  [ -s "$report" ] || { echo "run.sh: the main window did not appear" >&2; kill "$pid"; exit 1; }
  sleep 1
  rss+=("$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")")
  # utime and stime, fields 14 and 15 after the parenthesised name.
  cpu+=("$(sed 's/.*) //' "/proc/$pid/stat" | awk -v t="$tick" '{ printf "%.0f", ($12 + $13) * 1000 / t }')")
  shown+=("$(awk '/^shown_ms/ {print $2}' "$report")")
  paint_cpu+=("$(awk '/^cpu_ms/ {print $2}' "$report")")
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
done

summary() {  # name unit values...
  local name=$1 unit=$2
  shift 2
  printf '%s\n' "$@" | sort -n | awk -v name="$name" -v unit="$unit" '
    { v[NR] = $1 } END {
      printf "%-28s median %8.1f %s   min %8.1f   max %8.1f   (%d runs)\n",
             name, v[int((NR + 1) / 2)], unit, v[1], v[NR], NR }'
}
echo "program: $program"
summary "first paint of main window" ms "${shown[@]}"
summary "CPU time to first paint" ms "${paint_cpu[@]}"
rss_mb=()
for r in "${rss[@]}"; do rss_mb+=("$(awk -v k="$r" 'BEGIN { printf "%.1f", k / 1024 }')"); done
summary "resident after 1 s" MB "${rss_mb[@]}"
summary "CPU time after 1 s" ms "${cpu[@]}"
