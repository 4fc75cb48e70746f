#!/usr/bin/env bash
# vorkalo-publish and what stays private: an unattended run never updates the tool, a
# password typed at a terminal is not echoed, the error log is named only when it was
# written, and pictures a list names outside the pictures folder go only as plain copies.
set -euo pipefail
tool=$1
sandbox=$2
examples=$3
. "$(dirname "$0")/sandbox_env.sh"
# No row marked: the runs below sign in and end without publishing.
grep -av '^32,[0-9]*,x' "$examples/esimerkkilista.vki" >"$list"

# Every "Virhelogi: FILE" line names a file that is there.
log_named_exists() {
  local named
  named=$(sed -n 's/^Virhelogi: //p' "$work/err")
  [ -z "$named" ] || [ -f "$named" ] || fail "named a log that was not written: $named"
}

# A newer version on offer and a marketplace clock days ahead (a line in the log).
for f in Vorkaloversio.php Vorkaloversio.dat; do
  curl -sf -X PUT "$origin/_sandbox/files?path=/maker/$f" --data-binary $'9.99\r\n' >/dev/null
done
curl -sf -X POST "$origin/_sandbox/clock" -d advance=259200 >/dev/null
curl -sf -X DELETE "$origin/_sandbox/requests" >/dev/null
set +e
VORKALO_PASSWORD=demo "$tool" "$list" --user demo >"$work/out" 2>"$work/err" </dev/null
code=$?
set -e
[ "$code" -eq 0 ] || fail "run without marked rows: exit $code: $(cat "$work/err")"
if curl -sf "$origin/_sandbox/requests" | grep -q '"path":"/maker/'; then
  fail "the tool asked the maker's site for a version"
fi
if grep -q "Uusi versio" "$work/err"; then fail "update offered: $(cat "$work/err")"; fi
grep -q "^Virhelogi: " "$work/err" || fail "the clock line was logged but no log named"
log_named_exists

# A password typed at a terminal: asked for, read, never echoed back.
curl -sf -X DELETE "$origin/_sandbox/requests" >/dev/null
secret=S4lainen-kirjoitettu
rm -f "$work/err"
(
  for _ in $(seq 100); do
    grep -q "Salasana" "$work/err" 2>/dev/null && break
    sleep 0.1
  done
  printf '%s\n' "$secret"
  # The terminal stays open until the sign-in has answered.
  for _ in $(seq 100); do
    grep -q "Kirjautuminen" "$work/err" 2>/dev/null && break
    sleep 0.1
  done
) | env -u VORKALO_PASSWORD script -qec "'$tool' '$list' --user demo 2>'$work/err'" \
  "$work/typescript" >/dev/null || true
grep -q "Salasana" "$work/err" || fail "no password prompt: $(cat "$work/err")"
if grep -q "$secret" "$work/typescript"; then fail "the password was echoed"; fi
curl -sf "$origin/_sandbox/requests" | grep -q "password=$secret" ||
  fail "the typed password was not used"
log_named_exists

# A picture outside the pictures folder, with a marker after the picture's end.
cp "$work/data/ilmoitustenkuvat/kirves.jpg" "$work/oma.jpg"
printf 'KOTIOSOITE' >>"$work/oma.jpg"
sed -i 's|^26,1,.*$|26,1,../../oma.jpg\r|' "$list"
printf '32,1,x\r\n' >>"$list"
set +e
VORKALO_PASSWORD=demo "$tool" "$list" --user demo >"$work/out" 2>"$work/err" </dev/null
set -e
grep -q "kuvakansion ulkopuolella" "$work/err" || fail "no copy message: $(cat "$work/err")"
grep -q "oma.jpg" "$work/err" || fail "the copied file was not named"
if grep -aq "^26,1,.*\.\./\.\./oma\.jpg" "$list"; then fail "the list still names the outside file"; fi
log_named_exists
echo "vorkalo-publish safety: ok"
