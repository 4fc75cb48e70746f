#!/usr/bin/env bash
# vorkalo-publish against the sandbox marketplace: wrong usage and a failed sign-in exit 2,
# a row the checks refuse exits 1 with the program's message; with 30 % of the create,
# picture and publish requests failing, running it again until it exits 0 publishes every
# marked row exactly once and writes the states and new ids back into the list.
# A fourth argument --tls runs the sandbox over https (the tool trusts VORKALO_CA_FILE).
set -euo pipefail
tool=$1
sandbox=$2
examples=$3
. "$(dirname "$0")/sandbox_env.sh"
cp "$examples/esimerkkilista.vki" "$list"

open_listings() {
  admin -sf "$origin/_sandbox/items" | grep '"seller":1000001' | grep -cE '"status":"(open|waiting)"' || true
}
before=$(open_listings)

run() {
  set +e
  "$tool" "$@" >"$work/out" 2>"$work/err" </dev/null
  code=$?
  set -e
}

run
[ "$code" -eq 2 ] || fail "no arguments: exit $code"
grep -q "vorkalo-publish LISTA.vki" "$work/err" || fail "usage text"
VORKALO_PASSWORD=wrong run "$list" --user demo
[ "$code" -eq 2 ] || fail "wrong password: exit $code"

# Picture names that name no file stop the tool before anything is sent: a list away from
# any data folder is read against the user's own data folder, which creates nothing beside
# the list.
away="$work/muualla"
mkdir -p "$away"
cp "$examples/esimerkkilista.vki" "$away/lista.vki"
cp "$away/lista.vki" "$work/away-before.vki"
(
  unset VORKALO_DATA_DIR
  export XDG_DATA_HOME="$work/xdg"
  VORKALO_PASSWORD=demo run "$away/lista.vki" --user demo
  [ "$code" -eq 2 ] || fail "unresolved pictures: exit $code"
  grep -q "Kuvatiedostoja ei l" "$work/err" || fail "unresolved pictures: $(cat "$work/err")"
  cmp -s "$away/lista.vki" "$work/away-before.vki" || fail "list changed"
  [ "$(ls "$away")" = "lista.vki" ] || fail "folders made beside the list: $(ls "$away")"
  [ -d "$work/xdg/Vorkalo" ] || fail "the user's data folder was not used"
)
[ "$(open_listings)" -eq "$before" ] || fail "published without pictures"

# Row 4 made to sell several pieces, which needs the paid service.
sed -i 's/^3,4,1\r$/3,4,3\r/' "$list"
export VORKALO_PASSWORD=demo
run "$list" --user demo
[ "$code" -eq 1 ] || fail "refused row: exit $code"
grep -q "Monentuotteen ostaheti kuuluu tuvoraplus palveluun, rivi: 4" "$work/err" ||
  fail "refusal text: $(cat "$work/err")"

sed -i -e 's/^32,4,x\r$/32,4,\r/' -e 's/^32,12,x\r$/32,12,\r/' "$list"
printf '32,3,x\r\n32,5,x\r\n' >>"$list"
seed=1
for kind in '"status": 503' '"after": true'; do
  for route in '"POST", "path": "/tuvora/api/1.1/items$"' '"POST", "path": "/tuvora/api/1.1/items/"' \
    '"PUT", "path": "/tuvora/api/1.1/items/"'; do
    admin -sf -X POST "$origin/_sandbox/faults" \
      -d "{\"method\": $route, $kind, \"rate\": 0.17, \"seed\": $seed}" >/dev/null
    seed=$((seed + 1))
  done
done
runs=0
while :; do
  runs=$((runs + 1))
  run "$list" --user demo --mode 1 --days 5 --interval 20
  [ "$code" -ne 2 ] || fail "exit 2: $(cat "$work/err")"
  [ "$code" -eq 0 ] && break
  [ "$runs" -lt 25 ] || fail "still failing after 25 runs: $(cat "$work/err" "$work/out")"
done
grep -q "^Ilmoitettuja: " "$work/out" || fail "summary: $(cat "$work/out")"
grep -q "^Ilmoitetaan kohteita " "$work/err" || fail "progress lines"
cr=$'\r'
for r in 1 2 3 5 9; do
  grep -q "^33,$r,OK$cr\$" "$list" || fail "row $r not OK in the list"
  if grep -q "^32,$r,x$cr\$" "$list"; then fail "row $r still marked"; fi
  grep -qE "^13,$r,[0-9]{8}$cr\$" "$list" || fail "row $r has no new id"
done

# Exactly one published listing per row (waiting for its start minute, or open).
admin -sf "$origin/_sandbox/items" >"$work/items"
published=$(grep '"seller":1000001' "$work/items" | grep -E '"status":"(open|waiting)"' |
  grep -o '"title":"[^"]*"' | sort)
[ "$(echo "$published" | uniq -d)" = "" ] || fail "duplicates: $(echo "$published" | uniq -d)"
[ "$(open_listings)" -eq $((before + 5)) ] || fail "published: $published"
drafts=$(grep -c '"status":"draft"' "$work/items" || true)
echo "vorkalo-publish: ok ($runs runs, $drafts unpublished drafts left)"
