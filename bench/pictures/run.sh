#!/usr/bin/env bash
# Benchmark of picture preparation: the whole vorkalo-picture process on a 4000 x 3000
# photograph into a JPEG of at most 1200 x 900 with the logo text, beside ImageMagick,
# libvips and the libjpeg-turbo floor, then the in-process steps.
# Needs hyperfine, imagemagick and libvips-tools (apt-get install them for a run).
# BUILD (default build-bench beside the sources) is configured with the benchmarks on.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-bench}
runs=${RUNS:-15}

for tool in hyperfine convert vipsthumbnail python3; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing" >&2; exit 1; }
done
if ! convert -version 2>/dev/null | grep -q ImageMagick; then
  echo "run.sh: convert is not ImageMagick" >&2
  exit 1
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORKALO_BUILD_BENCH=ON \
  -DVORKALO_BUILD_UI=OFF -DVORKALO_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" vorkalo-picture make_photo jpeg_floor bench_pictures >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/pictures/make_photo" photo.jpg 4000 3000
# The logo as a seller sets it: white text, bottom right, 50 % (slider 128), 40 points.
printf 'Kuvafontti:40\r\nKuvateksti:Tuvora Kauppa\r\nLogonpaikka:3\r\nKuvatekstiv:15\r\nKuvatekstil:128\r\n' \
  > Vorkalo.dat
picture="$build/bin/vorkalo-picture"

echo "== input: $(identify -format '%wx%h %b' photo.jpg), $(nproc) cores"
hyperfine --warmup 2 --runs "$runs" --export-json times.json \
  -n vorkalo-picture "$picture photo.jpg out_vorkalo.jpg --settings Vorkalo.dat" \
  -n imagemagick "convert photo.jpg -filter Box -resize 1200x900 -quality 90 out_im.jpg" \
  -n vipsthumbnail "vipsthumbnail photo.jpg --size 1200x900 -o out_vips.jpg[Q=90]" \
  -n libjpeg-floor "$build/bench/pictures/jpeg_floor photo.jpg out_floor.jpg 1200 900"

python3 - <<'PY'
import json, statistics
r = {x["command"]: statistics.median(x["times"]) * 1000 for x in json.load(open("times.json"))["results"]}
v = r["vorkalo-picture"]
print("\n%-16s %10s %12s" % ("command", "median ms", "vs vorkalo"))
for name, ms in r.items():
    print("%-16s %10.1f %11.2fx" % (name, ms, ms / v))
PY
echo "== outputs"
identify -format '%f %wx%h %b\n' out_vorkalo.jpg out_im.jpg out_vips.jpg out_floor.jpg
echo "== steps inside one vorkalo-picture run"
"$picture" photo.jpg out_steps.jpg --settings Vorkalo.dat --times
echo "== steps in process (Google Benchmark)"
VORKALO_BENCH_PHOTO=$work/photo.jpg "$build/bench/pictures/bench_pictures" \
  --benchmark_format=console 2>/dev/null | grep -E '^(BM_|-|Benchmark)'
