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
# Picture names that cannot be found are named and nothing is written, unless told to go
# on; a list carried with its pictures to another folder finds them beside it. The folder
# name has letters outside Windows-1252: the path reaches the file system as it is.
carried="$work/Łódź/Vorkalo"
mkdir -p "$carried/kohdelistat" "$carried/ilmoitustenkuvat"
printf 'kuva' >"$carried/ilmoitustenkuvat/a.jpg"
printf '34,2\r\n2,0,Kohteen nimi\r\n26,0,Image\r\n2,1,Lamppu\r\n26,1,E:\\Vorkalo\\ilmoitustenkuvat\\a.jpg;puuttuu.jpg\r\n' \
  >"$carried/kohdelistat/q.vki"
expect_error 1 "Kuvaa ei löytynyt: puuttuu.jpg (rivi 1)" convert "$carried/kohdelistat/q.vki" "$work/p.vki"
[ ! -e "$work/p.vki" ] || fail "list with a lost picture written"
grep -q "a.jpg" "$work/err" && fail "found picture reported"
"$tool" convert "$carried/kohdelistat/q.vki" "$work/p.vki" --keep-going 2>/dev/null
grep -qa "^26,1,$work/.*/Vorkalo/ilmoitustenkuvat/a.jpg"$'\r$' "$work/p.vki" || fail "carried picture not found: $(cat "$work/p.vki")"
echo "vorkalo-list: ok"
