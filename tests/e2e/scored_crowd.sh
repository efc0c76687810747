#!/usr/bin/env bash
# yolkshaper-scored when a crowd of idle connections from a few addresses
# holds every place: newcomers from other addresses take the places of the
# crowd's oldest waiting connections, so the page and submissions are
# still answered, instead of waiting in the kernel's queue until the
# request deadline frees a place; and an IPv6 /64 counts as one address
# for the per-address cap (in a network namespace of the test's own, with
# a /48 routed to its loopback; skipped where no namespace can be made).
# Usage: bash scored_crowd.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=${1:?build folder}
SERVER="$BUILD_DIR/yolkshaper-scored"
LOAD="$BUILD_DIR/bench/scored_load"
for program in "$SERVER" "$LOAD"; do
  [ -x "$program" ] || { echo "skip: $program is not built"; exit 0; }
done

WORK=$(mktemp -d)
PID=
NS=
cleanup() {
  [ -n "$PID" ] && kill -TERM "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
  [ -n "$NS" ] && ip netns del "$NS" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"; }
figure() { sed -n "s/^$2 \([0-9.]*\)$/\1/p" "$1"; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 < b + 0) }'; }

# The deadline (30 s) is far above the runs (2 s) and each exchange's own
# limit (10 s): a newcomer that waited for a place to come free would not
# be answered at all.
SERVER_ARGS=()
for arg in --max-connections 40 --max-per-address 8 --request-timeout 30 --workers 2; do
  SERVER_ARGS+=(--server-arg "$arg")
done

# --- every place held by idle connections from 10 addresses ------------------------
# 60 idle connections from 127.1.0.1 .. 127.1.0.10 (6 each, under the cap of
# 8) against 40 places; submitters from 127.0.0.2 and .3, the page probe
# from 127.0.0.1.
"$LOAD" --server "$SERVER" "${SERVER_ARGS[@]}" --clients 2 --seconds 2 --addresses 2 \
  --idle 60 --held-from 127.1.0.1 --held-addresses 10 --page-every 100 >"$WORK/crowd" 2>&1 ||
  fail "the load tool failed: $(cat "$WORK/crowd")"
expect_eq "$(figure "$WORK/crowd" page_failures)" 0 "page requests that failed under the crowd"
expect_eq "$(figure "$WORK/crowd" errors)" 0 "submissions that failed under the crowd"
below 0 "$(figure "$WORK/crowd" ok)" || fail "no submission was stored under the crowd: $(cat "$WORK/crowd")"
below 0 "$(figure "$WORK/crowd" held_dropped)" || fail "no idle connection gave way: $(cat "$WORK/crowd")"

# --- an IPv6 /64 is one address ------------------------------------------------------
if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null; then
  echo "skip: the IPv6 part needs root and iproute2"
elif ! ip netns add "ys-crowd-$$" 2>/dev/null; then
  echo "skip: no network namespace can be made here"
else
  NS="ys-crowd-$$"
  ip -n "$NS" link set lo up
  ip -n "$NS" -6 route add local 2001:db8:5::/48 dev lo table local
  # 20 idle connections from 20 addresses of 2001:db8:5:6::/64 against a cap
  # of 8 per address: 12 are closed at once (their deadline is 30 s off),
  # while submissions over IPv4 and the page go on.
  ip netns exec "$NS" "$LOAD" --server "$SERVER" "${SERVER_ARGS[@]}" --host 2001:db8:5:6::1 \
    --clients 1 --seconds 2 --idle 20 --held-from 2001:db8:5:6::100 --held-addresses 20 --page-every 100 \
    >"$WORK/six" 2>&1 || fail "the load tool failed in the namespace: $(cat "$WORK/six")"
  below 11 "$(figure "$WORK/six" held_dropped)" || fail "the /64 was not capped as one address: $(cat "$WORK/six")"
  expect_eq "$(figure "$WORK/six" page_failures)" 0 "page requests that failed beside the /64"
  expect_eq "$(figure "$WORK/six" errors)" 0 "submissions that failed beside the /64"
fi

[ "$FAILED" = 0 ] && echo "scored_crowd: all checks passed"
exit "$FAILED"
