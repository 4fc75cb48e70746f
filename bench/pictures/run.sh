#!/usr/bin/env bash
# Benchmark of picture preparation: the whole vorkalo-picture process on a 4000 x 3000 and a
# 12000 x 9000 photograph into a JPEG of at most 1200 x 900 with the logo text, beside
# ImageMagick, libvips and the libjpeg-turbo floor (decoding and encoding alone), each
# measured side by side in one run: wall time (hyperfine), CPU time, peak memory
# (/usr/bin/time -v) and, where valgrind is installed, instructions executed, which stay
# steady when other work shares the processor. Then the in-process steps.
# Needs hyperfine, imagemagick and libvips-tools (apt-get install them for a run).
# BUILD (default build-bench beside the sources) is configured with the benchmarks on.
# RUNS (15) and RUNS_LARGE (5) set the timed runs; INSTRUCTIONS=0 skips valgrind;
# SIZES ("4000x3000 12000x9000") chooses the photographs. BASELINE names another
# vorkalo-picture (one built from an older commit) to measure in the same run, as
# "vorkalo-picture-before". After the photographs, real_files.sh prepares the picture files
# found on the machine (REAL_FILES=0 skips it).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-bench}
runs=${RUNS:-15}
runs_large=${RUNS_LARGE:-5}
sizes=${SIZES:-"4000x3000 12000x9000"}
instructions=${INSTRUCTIONS:-1}
baseline=${BASELINE:-}
real_files=${REAL_FILES:-1}
# ImageMagick's own convert, not a wrapper earlier on the path.
im=${IM:-$(command -v convert-im6.q16 || command -v magick || command -v convert || true)}

for tool in hyperfine vipsthumbnail python3 /usr/bin/time "$im"; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 1; }
done
if ! "$im" -version 2>/dev/null | grep -q ImageMagick; then
  echo "run.sh: $im is not ImageMagick" >&2
  exit 1
fi
if [ "$instructions" = 1 ] && ! command -v valgrind >/dev/null; then instructions=0; fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORKALO_BUILD_BENCH=ON \
  -DVORKALO_BUILD_UI=OFF -DVORKALO_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" -j2 vorkalo-picture make_photo jpeg_floor bench_pictures >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The logo as a seller sets it: white text, bottom right, 50 % (slider 128), 40 points.
printf 'Kuvafontti:40\r\nKuvateksti:Tuvora Kauppa\r\nLogonpaikka:3\r\nKuvatekstiv:15\r\nKuvatekstil:128\r\n' \
  > Vorkalo.dat
picture="$build/bin/vorkalo-picture"
floor="$build/bench/pictures/jpeg_floor"
echo "== $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

for size in $sizes; do
  w=${size%x*}
  h=${size#*x}
  photo=photo_$size.jpg
  "$build/bench/pictures/make_photo" "$photo" "$w" "$h"
  n=$runs
  [ $((w * h)) -gt 20000000 ] && n=$runs_large
  names=(vorkalo-picture imagemagick vipsthumbnail libjpeg-floor)
  commands=(
    "$picture $photo out_vorkalo.jpg --settings Vorkalo.dat"
    "$im $photo -filter Box -resize 1200x900 -quality 90 out_im.jpg"
    "vipsthumbnail $photo --size 1200x900 -o out_vips.jpg[Q=90]"
    "$floor $photo out_floor.jpg 1200 900"
  )
  if [ -n "$baseline" ]; then
    names+=(vorkalo-picture-before)
    commands+=("$baseline $photo out_before.jpg --settings Vorkalo.dat")
  fi
  echo
  echo "== input $photo: $(identify -format '%wx%h %b' "$photo" 2>/dev/null || stat -c %s "$photo")"
  args=()
  for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
  hyperfine --warmup 1 --runs "$n" --export-json "times_$size.json" "${args[@]}" >/dev/null
  : >"memory_$size.txt"
  : >"instructions_$size.txt"
  for i in "${!names[@]}"; do
    # shellcheck disable=SC2086 # the command line is split into its words on purpose
    kb=$(/usr/bin/time -v ${commands[$i]} 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
    echo "${names[$i]} $kb" >>"memory_$size.txt"
  done
  if [ "$instructions" = 1 ]; then
    for i in "${!names[@]}"; do
      case ${names[$i]} in vorkalo-picture* | libjpeg-floor) ;; *) continue ;; esac
      # shellcheck disable=SC2086
      ir=$(valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null \
        ${commands[$i]} 2>&1 | sed -n 's/.*I *refs: *//p' | tr -d ,)
      echo "${names[$i]} $ir" >>"instructions_$size.txt"
    done
  fi
  python3 - "$size" <<'PY'
import json, statistics, sys
size = sys.argv[1]
res = json.load(open(f"times_{size}.json"))["results"]
wall = {x["command"]: statistics.median(x["times"]) * 1000 for x in res}
cpu = {x["command"]: (x["user"] + x["system"]) * 1000 for x in res}
mem = dict(l.split() for l in open(f"memory_{size}.txt") if len(l.split()) == 2)
ins = dict(l.split() for l in open(f"instructions_{size}.txt") if len(l.split()) == 2)
floor = wall["libjpeg-floor"]
floor_ins = int(ins["libjpeg-floor"]) if "libjpeg-floor" in ins else None
print("%-16s %10s %9s %10s %9s %14s %9s" % ("command", "median ms", "vs floor", "cpu ms",
                                            "peak MB", "instructions", "vs floor"))
for name, ms in wall.items():
    i = int(ins[name]) if name in ins else None
    print("%-16s %10.1f %8.2fx %10.1f %9.1f %14s %9s" % (
        name, ms, ms / floor, cpu[name], int(mem.get(name, 0)) / 1024,
        "%.2f G" % (i / 1e9) if i else "-",
        "%.3fx" % (i / floor_ins) if i and floor_ins else "-"))
PY
  identify -format '%f %wx%h %b\n' out_vorkalo.jpg out_im.jpg out_vips.jpg out_floor.jpg 2>/dev/null || true
  if [ -n "$baseline" ]; then
    echo "PSNR of vorkalo-picture against vorkalo-picture-before: $(compare -metric PSNR \
      out_vorkalo.jpg out_before.jpg /dev/null 2>&1 || true) dB"
  fi
  echo "-- steps inside one vorkalo-picture run"
  "$picture" "$photo" out_steps.jpg --settings Vorkalo.dat --times
done

echo
echo "== steps in process (Google Benchmark, 4000 x 3000)"
[ -f photo_4000x3000.jpg ] || "$build/bench/pictures/make_photo" photo_4000x3000.jpg 4000 3000
VORKALO_BENCH_PHOTO=$work/photo_4000x3000.jpg "$build/bench/pictures/bench_pictures" \
  --benchmark_format=console 2>/dev/null | grep -E '^(BM_|-|Benchmark)'

if [ "$real_files" = 1 ]; then
  echo
  echo "== real picture files"
  BUILD=$build PICTURE=$picture BASELINE=$baseline "$root/bench/pictures/real_files.sh" | tail -n 2
fi
