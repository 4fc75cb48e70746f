#!/usr/bin/env bash
# Builds the Debian package from this build folder, unpacks it into a temporary root and
# runs the command-line programs from there; checks that the package carries what a desktop
# install needs and names its runtime libraries.
#   extract_test.sh BUILD FIXTURES
set -euo pipefail
build=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/vorkalo_*.deb)
dpkg -x "$deb" "$work/root"
bin="$work/root/usr/bin"

fail() { echo "FAIL: $*" >&2; exit 1; }

"$bin/vorkalo-list" --help >"$work/help.txt" || fail "vorkalo-list --help exited $?"
grep -q 'vorkalo-list convert' "$work/help.txt" || fail "vorkalo-list --help printed no usage"
"$bin/vorkalo-picture" --help | grep -q 'vorkalo-picture IN OUT' || fail "vorkalo-picture --help"
"$bin/vorkalo-picture" "$fixtures/pictures/photo.png" "$work/out.jpg" ||
  fail "vorkalo-picture exited $?"
[ "$(head -c 3 "$work/out.jpg" | od -An -tx1 | tr -d ' ')" = ffd8ff ] || fail "no JPEG written"

for f in usr/bin/vorkalo usr/share/applications/fi.vorkalo.Vorkalo.desktop \
  usr/share/metainfo/fi.vorkalo.Vorkalo.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/vorkalo.svg \
  usr/share/icons/hicolor/48x48/apps/vorkalo.png \
  usr/share/man/man1/vorkalo.1.gz usr/share/man/man1/vorkalo-list.1.gz \
  usr/share/man/man1/vorkalo-picture.1.gz \
  usr/share/doc/vorkalo/copyright usr/share/doc/vorkalo/changelog.gz; do
  [ -e "$work/root/$f" ] || fail "package lacks /$f"
done
# Every program in the package has its manual page.
for p in "$bin"/*; do
  [ -e "$work/root/usr/share/man/man1/$(basename "$p").1.gz" ] || fail "no man page for $(basename "$p")"
done

# The program starts without the web engine and finds its plugin in the package.
if readelf -W -d "$bin/vorkalo" | grep -q 'NEEDED.*WebEngine'; then
  fail "vorkalo links Qt WebEngine"
fi
plugin=$(ls "$work"/root/usr/lib/*/vorkalo/vorkalo-browser.so 2>/dev/null || true)
[ -n "$plugin" ] || fail "package lacks the web engine plugin"
readelf -W --dyn-syms "$plugin" | grep -q ' vorkalo_browser_engine_2$' ||
  fail "the web engine plugin exports no entry point"

# The keyring and scanner libraries are opened on first use, not linked.
if readelf -W -d "$bin/vorkalo" | grep -qE 'NEEDED.*(libsane|libsecret)'; then
  fail "vorkalo links the scanner or keyring library at start"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6charts6 libqt6webenginewidgets6 libcurl libjpeg62-turbo libpng16 libgif7 libtiff6 libfreetype6 \
  libsecret-1-0 libsane1 qt6-qpa-plugins qt6-translations-l10n qt6-webengine-abi; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
echo "ok: $(basename "$deb")"
