# Sourced by the tool's tests with tool=, sandbox= and examples= set: starts the sandbox
# marketplace on a free port in a work folder removed at exit, exports its addresses and a
# data folder holding the example pictures, and defines fail, origin, work, list and admin
# (curl for the sandbox's own routes). A fourth argument --tls of the test serves https.
tls=()
[ "${4:-}" = --tls ] && tls=(--tls)
work=$(mktemp -d)
"$sandbox" --port 0 --seed demo "${tls[@]}" >"$work/sandbox.out" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for _ in $(seq 100); do
  grep -q '^VORKALO_OPEN_ROUTE=' "$work/sandbox.out" && break
  sleep 0.1
done
while IFS='=' read -r name value; do
  case "$name" in VORKALO_*) export "$name=$value" ;; esac
done <"$work/sandbox.out"
origin=${VORKALO_API_BASE%%/tuvora/*}
admin() { curl ${VORKALO_CA_FILE:+--cacert "$VORKALO_CA_FILE"} "$@"; }

export VORKALO_DATA_DIR="$work/data/"
mkdir -p "$work/data/kohdelistat" "$work/data/ilmoitustenkuvat"
cp "$examples/ilmoitustenkuvat/"*.jpg "$work/data/ilmoitustenkuvat/"
list="$work/data/kohdelistat/lista.vki"
