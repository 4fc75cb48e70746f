#!/usr/bin/env bash
# Runs vorkalo-list on the list fixtures: conversions both ways, the HTML page, the
# postal-code answer, and the refusals with their texts and exit codes.
set -euo pipefail
export LC_ALL=C  # the lists are Windows-1252: match bytes
tool=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VORKALO_DATA_DIR="$work/"
fail() { echo "FAIL: $*" >&2; exit 1; }

# .vki -> .csv -> .vki keeps the cells.
"$tool" convert "$fixtures/queue.vki" "$work/q.csv"
"$tool" convert "$work/q.csv" "$work/q.vki"
grep -q $'^2,1,P\xf6yt\xe4lamppu\r$' "$work/q.vki" || fail "title lost"
grep -q $'^8,2,Yksi rivi\r$' "$work/q.vki" || fail "description lost"
grep -q $'^7,1,7\r$' "$work/q.vki" || fail "open time lost"

# The book import takes the postal code given for the question.
"$tool" convert "$fixtures/books.csv" "$work/b.vki" --postal-code 20100
grep -q $'^17,1,20100\r$' "$work/b.vki" || fail "postal code not filled"
grep -q $'^17,2,20100\r$' "$work/b.vki" || fail "postal code not repeated"

"$tool" html "$fixtures/closed.vkl" "$work/c.html"
grep -q '<TD><P ALIGN=LEFT>Kello</P></TD>' "$work/c.html" || fail "html row"

# Refusals: the program's text on standard error and a non-zero exit.
expect_error() {
  local code=$1 text=$2
  shift 2
  set +e
  "$tool" "$@" 2>"$work/err"
  local got=$?
  set -e
  [ "$got" -eq "$code" ] || fail "exit $got for $*"
  grep -q "$text" "$work/err" || fail "message for $*: $(cat "$work/err")"
}
expect_error 1 "Tiedosto on väärän tyyppinen!" convert "$fixtures/bad_row.vki" "$work/x.vki"
[ ! -e "$work/x.vki" ] || fail "refused list written"
expect_error 1 "Tiedostoa ei löytynyt!" html "$work/none.vki" "$work/x.html"
expect_error 1 "ei voi luoda" convert "$fixtures/queue.vki" "$work/no/such/x.vki"
expect_error 2 "vorkalo-list convert" convert "$fixtures/queue.vki" "$work/x.txt"
expect_error 2 "vorkalo-list convert" html only-one-argument
echo "vorkalo-list: ok"
