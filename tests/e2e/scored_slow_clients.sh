#!/usr/bin/env bash
# yolkshaper-scored under clients that hold connections: trickling and idle
# connections do not stop the page or submissions and are dropped by the
# request deadline; the per-address cap; the front end's options; the
# request log without queries. Usage: bash scored_slow_clients.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=${1:?build folder}
SERVER="$BUILD_DIR/yolkshaper-scored"
LOAD="$BUILD_DIR/bench/scored_load"
for program in "$SERVER" "$LOAD"; do
  if [ ! -x "$program" ]; then
    echo "skip: $program is not built"
    exit 0
  fi
done
command -v curl >/dev/null || { echo "skip: curl is missing"; exit 0; }

WORK=$(mktemp -d)
PID=
cleanup() {
  [ -n "$PID" ] && kill -TERM "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"; }
# figure FILE KEY: one "key value" line of the load tool's report.
figure() { sed -n "s/^$2 \([0-9.]*\)$/\1/p" "$1"; }
# below A B: A < B, as decimals.
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 < b + 0) }'; }

# Starts the server on a free port with the given extra options; sets PID and PORT.
start() {
  "$SERVER" --port 0 --db "$WORK/scores.db" --run-for 120 "$@" >"$WORK/out" 2>"$WORK/err" &
  PID=$!
  PORT=
  for _ in $(seq 50); do
    PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/out")
    [ -n "$PORT" ] && return 0
    sleep 0.1
  done
  fail "no notice line: $(cat "$WORK/out" "$WORK/err")"
  return 1
}

stop() {
  kill -TERM "$PID"
  wait "$PID"
  local status=$?
  PID=
  return $status
}

# --- the front end's options ------------------------------------------------------
"$SERVER" --help | grep -q -- "--workers N" || fail "--help does not name --workers"
for bad in "--workers 0" "--workers -1" "--workers abc" "--workers 99999" "--workers" "--workers=" \
           "--max-connections 0" "--max-per-address -1" "--request-timeout 0" "--request-timeout 4000" \
           "--body-memory 0" "--body-memory 70000" "--body-memory 1.5"; do
  # shellcheck disable=SC2086
  "$SERVER" $bad >/dev/null 2>"$WORK/err"
  expect_eq "$?" 2 "exit status for '$bad'"
  grep -q "yolkshaper-scored: " "$WORK/err" || fail "no error line for '$bad'"
done
"$SERVER" --port 0 --db "$WORK/scores.db" --max-connections 1000000000 >/dev/null 2>"$WORK/err"
expect_eq "$?" 2 "exit status for a connection cap past its bound"

# --- the log names the path, never the query ----------------------------------------
start --workers 3 --request-timeout 2 --max-per-address 8 || exit 1
curl -s --max-time 5 "http://127.0.0.1:$PORT/sendscores.php?g=Yolkshaper&n=SecretName&s=1" >/dev/null
curl -s --max-time 5 "http://127.0.0.1:$PORT/" >/dev/null
sleep 0.2
grep -q '^127\.0\.0\.1 - - \[[0-9]*/[A-Z][a-z]*/[0-9]*:[0-9:]* +0000\] "GET /sendscores.php HTTP/1.1" 400 [0-9]* [0-9.]*$' \
  "$WORK/err" || fail "no log line for the submission: $(cat "$WORK/err")"
grep -q '"GET / HTTP/1.1" 200 ' "$WORK/err" || fail "no log line for the page"
grep -q "SecretName\|?" "$WORK/err" && fail "the log holds the query: $(cat "$WORK/err")"

# --- trickling and idle clients from many addresses ----------------------------------
# 30 connections that send a header line every 0.5 s and 200 that send
# nothing, from 100 addresses (under the per-address cap), for 5 s against a
# request deadline of 2 s: without a deadline of the whole request the
# tricklers would live the whole run.
"$LOAD" --port "$PORT" --clients 4 --seconds 5 --idle 200 --trickle 30 --trickle-every 500 --addresses 100 \
  --page-every 100 >"$WORK/held" 2>&1 || fail "the load tool failed: $(cat "$WORK/held")"
expect_eq "$(figure "$WORK/held" page_failures)" 0 "page requests that failed while held"
below "$(figure "$WORK/held" page_max_ms)" 2000 || fail "the page took $(figure "$WORK/held" page_max_ms) ms while held"
below 0 "$(figure "$WORK/held" ok)" || fail "no submission was stored while held"
expect_eq "$(figure "$WORK/held" errors)" 0 "submissions that failed while held"
below 229 "$(figure "$WORK/held" held_dropped)" || fail "held connections were not dropped: $(cat "$WORK/held")"
below "$(figure "$WORK/held" held_longest_ms)" 4000 || fail "a held connection outlived the deadline: $(cat "$WORK/held")"
below "$(figure "$WORK/held" held_oldest_open_ms)" 4000 || fail "a held connection was never dropped"

# --- the per-address cap -------------------------------------------------------------
# 20 idle connections from one address with a cap of 8: 12 are closed at
# once, long before the deadline, while another address is served.
"$LOAD" --port "$PORT" --clients 1 --seconds 1 --idle 20 --addresses 1 >"$WORK/capped" 2>&1 ||
  fail "the load tool failed: $(cat "$WORK/capped")"
below 11 "$(figure "$WORK/capped" held_dropped)" || fail "connections over the cap were kept: $(cat "$WORK/capped")"
below "$(figure "$WORK/capped" held_longest_ms)" 1000 || fail "a dropped connection lived too long: $(cat "$WORK/capped")"
expect_eq "$(figure "$WORK/capped" page_failures)" 0 "page requests from another address"

stop
expect_eq "$?" 0 "exit status after SIGTERM"

[ "$FAILED" = 0 ] && echo "scored_slow_clients: all checks passed"
exit "$FAILED"
