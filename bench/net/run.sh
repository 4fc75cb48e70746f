#!/usr/bin/env bash
# Network benchmark: one GET of a small marketplace answer from the sandbox, made by
# xmlhttpget (the program's transport), by a bare libcurl loop and by the curl program;
# the latency of an answer the sandbox gives in 1 ms (target: median within 2 ms); and the
# largest gap between pump runs while a 500 ms answer is awaited.
#   bench/net/run.sh [BUILD]      BUILD defaults to build-bench-net in the project
# SANDBOX=path runs another tuvora-sandbox executable; RUNS sets the curl program's runs.
# Needs hyperfine, curl and python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench-net}
runs=${RUNS:-300}

for tool in hyperfine curl python3; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 1; }
done

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORKALO_BUILD_BENCH=ON \
  -DVORKALO_BUILD_UI=OFF -DVORKALO_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" bench_net tuvora-sandbox >/dev/null
sandbox=${SANDBOX:-$build/bin/tuvora-sandbox}

work=$(mktemp -d)
sandbox_pid=
cleanup() {
  if [ -n "$sandbox_pid" ]; then kill "$sandbox_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The sandbox as its own process, so that curl, libcurl and the program meet the same server.
"$sandbox" --port 0 --seed demo >"$work/sandbox.txt" 2>&1 &
sandbox_pid=$!
api=
for _ in $(seq 100); do
  api=$(sed -n 's/^VORKALO_API_BASE=//p' "$work/sandbox.txt")
  [ -n "$api" ] && break
  sleep 0.05
done
[ -n "$api" ] || { echo "run.sh: the sandbox did not start" >&2; cat "$work/sandbox.txt" >&2; exit 1; }
origin=${api%/tuvora/api/1.1/}
url=${api}items/50000001

echo "== $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), $url"
hyperfine -N --warmup 20 --runs "$runs" --export-json "$work/curl.json" --style basic \
  -n curl-program "curl -s -o /dev/null $url" >/dev/null
VORKALO_BENCH_ORIGIN=$origin "$build/bench/net/bench_net" --benchmark_out="$work/bench.json" \
  --benchmark_out_format=json --benchmark_format=console >"$work/console.txt" 2>&1 ||
  { cat "$work/console.txt" >&2; exit 1; }
echo "== load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work/curl.json" "$work/bench.json" <<'PY'
import json, statistics, sys
curl = json.load(open(sys.argv[1]))["results"][0]["times"]
bench = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[2]))["benchmarks"]}
for b in bench.values():
    if b.get("error_occurred"):
        sys.exit("bench_net: %s: %s" % (b["name"], b.get("error_message")))

def row(name, med, p10, p90):
    return name, med, p10, p90

q = statistics.quantiles(curl, n=10)
rows = [row("curl program (whole process)", statistics.median(curl) * 1e6, q[0] * 1e6, q[-1] * 1e6)]
for key, name in [("BM_libcurl", "libcurl, one easy handle"),
                  ("BM_transport", "HttpTransport::send"),
                  ("BM_xmlhttpget", "xmlhttpget")]:
    b = bench[key]
    rows.append(row(name, b["median_us"], b["p10_us"], b["p90_us"]))
ref = rows[-1][1]
print("\nGET items/50000001 (answered at once)")
print("%-30s %11s %10s %10s %14s" % ("", "median us", "p10 us", "p90 us", "vs xmlhttpget"))
for name, med, p10, p90 in rows:
    print("%-30s %11.0f %10.0f %10.0f %13.2fx" % (name, med, p10, p90, med / ref))

print("\nanswer delayed 1 ms by the sandbox (target: xmlhttpget median <= 2000 us)")
print("%-30s %11s %10s %10s %8s" % ("", "median us", "p10 us", "p90 us", ""))
for key, name in [("BM_libcurl_1ms", "libcurl, one easy handle"),
                  ("BM_xmlhttpget_1ms", "xmlhttpget"),
                  ("BM_xmlhttpget_1ms_pump1ms", "xmlhttpget, pump takes 1 ms")]:
    b = bench[key]
    verdict = "" if key == "BM_libcurl_1ms" else ("met" if b["median_us"] <= 2000 else "MISSED")
    print("%-30s %11.0f %10.0f %10.0f %8s" % (name, b["median_us"], b["p10_us"], b["p90_us"],
                                             verdict))

g = bench["BM_pump_gap_500ms"]
print("\npump during a 500 ms answer (%d calls): largest gap %.1f ms, median %.2f ms, "
      "p99 %.1f ms, %.0f pump runs per call" % (g["iterations"], g["max_gap_ms"],
      g["median_gap_ms"], g["p99_gap_ms"], g["pumps_per_call"]))
PY
