#!/usr/bin/env bash
# What clients that hold connections cost yolkshaper-scored: submissions
# per second, their p99 and the page's p99 (asked from an address of its
# own) of 200 clients, undisturbed and beside a crowd: 4,200 idle
# connections from 35 addresses (the submitters' own, and apart from
# theirs), 6,000 from 100 addresses, 4,200 from one IPv6 /64 (in a network
# namespace of its own with the /64 routed to its loopback; only as root),
# and 4,000 replay uploads of 1 MB that never send their last byte (with
# the server's peak resident memory). Medians of ROUNDS runs of SECONDS
# each; the server is started afresh for every run (SERVER= another binary,
# to compare). Loopback only.
# Usage: bash server/bench/scored_hold_bench.sh [BUILD_DIR] [ROUNDS] [SECONDS]
set -u
BUILD_DIR=$(cd "${1:-build}" && pwd)
ROUNDS=${2:-3}
SECONDS_EACH=${3:-10}
SERVER=${SERVER:-$BUILD_DIR/yolkshaper-scored}
LOAD="$BUILD_DIR/bench/scored_load"
for p in "$SERVER" "$LOAD"; do [ -x "$p" ] || { echo "scored_hold_bench: $p is not built" >&2; exit 1; }; done
WORK=$(mktemp -d)
NS=
cleanup() {
  [ -n "$NS" ] && ip netns del "$NS" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print v[int((NR + 1) / 2)] }'; }

# setting NAME [in NAMESPACE] LOAD-ARGS...: one line of medians.
setting() {
  local name=$1 prefix=()
  shift
  if [ "$1" = in ]; then
    prefix=(ip netns exec "$2")
    shift 2
  fi
  : >"$WORK/runs"
  for round in $(seq "$ROUNDS"); do
    "${prefix[@]}" "$LOAD" --server "$SERVER" --clients 200 --seconds "$SECONDS_EACH" "$@" >"$WORK/run" 2>&1 ||
      { echo "scored_hold_bench: $name: $(tail -1 "$WORK/run")" >&2; return; }
    awk '{ print $1, $2 }' "$WORK/run" | sed "s/^/$round /" >>"$WORK/runs"
  done
  local line="$name:"
  for key in submissions_per_s latency_p99_ms page_p99_ms errors page_failures server_peak_rss_mb; do
    line="$line $key $(awk -v k="$key" '$2 == k { print $3 }' "$WORK/runs" | median)"
  done
  echo "$line"
}

setting "undisturbed, 50 addresses" --addresses 50
setting "4200 idle from the submitters' 35 addresses" --addresses 35 --idle 4200
setting "4200 idle from 35 other addresses" --addresses 50 --idle 4200 --held-from 127.1.0.1 --held-addresses 35
setting "6000 idle from 100 other addresses" --addresses 50 --idle 6000 --held-from 127.1.0.1 --held-addresses 100
setting "4000 uploads of 1 MB held, 40 other addresses" --addresses 50 --uploads 4000 --held-from 127.1.0.1 \
  --held-addresses 40
if [ "$(id -u)" -eq 0 ] && ip netns add "ys-hold-$$" 2>/dev/null; then
  NS="ys-hold-$$"
  ip -n "$NS" link set lo up
  ip -n "$NS" -6 route add local 2001:db8:5::/48 dev lo table local
  setting "4200 idle from one IPv6 /64" in "$NS" --host 2001:db8:5:6::1 --addresses 50 --idle 4200 \
    --held-from 2001:db8:5:6::100 --held-addresses 4200
else
  echo "scored_hold_bench: the IPv6 /64 setting needs root and network namespaces" >&2
fi
