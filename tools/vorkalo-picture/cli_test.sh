#!/usr/bin/env bash
# Runs vorkalo-picture on a test picture: the libraries it loads, and the logo settings it
# reads from a settings file.
set -euo pipefail
tool=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Only picture and text libraries (and the sanitizers' in such a build): no network, TLS,
# keyring or GLib to load before the work starts.
readelf -d "$tool" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' >"$work/needed"
[ -s "$work/needed" ] || fail "no libraries read"
while read -r lib; do
  case $lib in
    libjpeg.so.* | libpng16.so.* | libgif.so.* | libtiff.so.* | libfreetype.so.*) ;;
    # PNG's own compression: a link without --as-needed (the sanitizer build) keeps it.
    libz.so.*) ;;
    libstdc++.so.* | libm.so.* | libgcc_s.so.* | libc.so.* | ld-linux*) ;;
    libasan.so.* | libubsan.so.*) ;;
    *) fail "links $lib" ;;
  esac
done <"$work/needed"

# The logo text is drawn as the settings file says: off when "Lisaalogo:0".
photo="$fixtures/pictures/photo.jpg"
"$tool" "$photo" "$work/plain.jpg"
printf 'Kuvateksti:Tuvora Kauppa\r\nKuvafontti:20\r\nKuvatekstil:0\r\n' >"$work/logo.dat"
"$tool" "$photo" "$work/logo.jpg" --settings "$work/logo.dat"
printf 'Kuvateksti:Tuvora Kauppa\r\nLisaalogo:0\r\n' >"$work/off.dat"
"$tool" "$photo" "$work/off.jpg" --settings "$work/off.dat"
cmp -s "$work/plain.jpg" "$work/logo.jpg" && fail "logo text not drawn"
cmp -s "$work/plain.jpg" "$work/off.jpg" || fail "logo text drawn though switched off"
if "$tool" "$photo" "$work/x.jpg" --settings "$work/missing.dat" 2>"$work/err"; then
  fail "missing settings file accepted"
fi
grep -q 'Asetustiedostoa ei voi lukea' "$work/err" || fail "missing settings file: $(cat "$work/err")"
echo ok
