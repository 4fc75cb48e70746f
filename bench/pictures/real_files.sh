#!/usr/bin/env bash
# Real picture files through vorkalo-picture: every JPEG, PNG, GIF, TIFF and BMP file of at
# least 32 kB under the folders given (default: /usr/share, /usr/lib, the home folder and
# the test pictures) is prepared by rule B (a dropped file) and by rule A within 600 x 600
# (a large picture for a picture host). Each must give a JPEG of the size the rule says.
# With BASELINE naming another vorkalo-picture (say one built from an older commit), each
# result is also compared with that one's (PSNR, ImageMagick's compare), and the lowest
# PSNR is shown. Exit status 1 when any file is not prepared as it should be.
# Needs ImageMagick; BUILD as in run.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-bench}
picture=${PICTURE:-$build/bin/vorkalo-picture}
baseline=${BASELINE:-}
[ -x "$picture" ] || ninja -C "$build" vorkalo-picture >/dev/null
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(/usr/share /usr/lib "$HOME" "$root/tests/fixtures/pictures")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "${folders[@]}" -xdev -type f -size +32k \( -iname '*.jpg' -o -iname '*.jpeg' \
  -o -iname '*.png' -o -iname '*.gif' -o -iname '*.tif' -o -iname '*.tiff' -o -iname '*.bmp' \) \
  2>/dev/null | sort >"$work/files"

files=0
failed=0
lowest=99
while IFS= read -r f; do
  # The first frame's size as ImageMagick reads it; files it cannot read are not counted.
  size=$(identify -format '%w %h' "$f[0]" 2>/dev/null) || continue
  files=$((files + 1))
  for rule in B A; do
    out="$work/out_$rule.jpg"
    rm -f "$out"
    args=(--rule "$rule")
    [ "$rule" = A ] && args+=(--box 600x600)
    if ! "$picture" "$f" "$out" "${args[@]}" 2>"$work/err"; then
      echo "NOT PREPARED (rule $rule): $f: $(cat "$work/err")"
      failed=$((failed + 1))
      continue
    fi
    want=$(python3 - "$rule" $size <<'PY'
import sys
from fractions import Fraction as F
rule, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def rnd(v): return max(1, round(v))  # halves to even, as the program rounds
if rule == "A":
    W = H = 600
    if w <= W and h <= H: print(w, h)
    elif F(W, H) >= F(w, h): print(rnd(F(w * H, h)), H)
    else: print(W, rnd(F(h * W, w)))
else:
    if F(1200, 900) >= F(w, h):
        t = max(min(h, 900), 300); print(rnd(F(w * t, h)), t)
    else:
        t = max(min(w, 1200), 400); print(t, rnd(F(h * t, w)))
PY
)
    got=$(identify -format '%w %h' "$out")
    if [ "$got" != "$want" ]; then
      echo "WRONG SIZE (rule $rule): $f: $got, not $want"
      failed=$((failed + 1))
      continue
    fi
    if [ -n "$baseline" ]; then
      "$baseline" "$f" "$work/base.jpg" "${args[@]}" 2>/dev/null || continue
      db=$(compare -metric PSNR "$out" "$work/base.jpg" /dev/null 2>&1 || true)
      db=${db%% *}
      [ "$db" = inf ] && db=99
      printf '%-6s %-5s %9s  %s\n' "$rule" "$(identify -format %m "$f[0]")" "$db dB" "$f"
      lowest=$(python3 -c "print(min($lowest, float('$db')))")
    fi
  done
done <"$work/files"

echo "== $files picture files, each by rule B and rule A: $((2 * files - failed)) of $((2 * files)) prepared as the rule says"
[ -n "$baseline" ] && echo "== lowest PSNR against the baseline: $lowest dB"
[ "$failed" = 0 ]
