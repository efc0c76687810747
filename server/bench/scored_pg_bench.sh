#!/usr/bin/env bash
# Valid submissions per second and latency of yolkshaper-scored on
# PostgreSQL, one server and three side by side (round robin, as behind a
# load balancer), 200 concurrent clients of server/bench/scored_load, on a
# throwaway cluster with the durability of a real one (fsync on) unless
# PG_FSYNC=off. Loopback only; a fresh database for every round; prints the
# median of ROUNDS runs of SECONDS each per setting.
# Usage: bash server/bench/scored_pg_bench.sh [BUILD_DIR] [ROUNDS] [SECONDS] [CLIENTS]
set -u
BUILD_DIR=${1:-build}
ROUNDS=${2:-5}
SECONDS_EACH=${3:-5}
CLIENTS=${4:-200}
SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
SERVER="$BUILD_DIR/yolkshaper-scored"
LOAD="$BUILD_DIR/bench/scored_load"
for p in "$SERVER" "$LOAD"; do [ -x "$p" ] || { echo "scored_pg_bench: $p is not built" >&2; exit 1; }; done
export PG_FSYNC=${PG_FSYNC:-on}
# shellcheck source=../../tests/support/pg_cluster.sh
source "$SOURCE_DIR/tests/support/pg_cluster.sh"
pg_find || { echo "scored_pg_bench: PostgreSQL's server programs are not installed" >&2; exit 1; }
WORK=$(mktemp -d)
PIDS=()
stop_servers() {
  for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  PIDS=()
}
trap 'stop_servers; pg_remove; rm -rf "$WORK"' EXIT
pg_start || exit 1

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

for servers in 1 3; do
  : >"$WORK/rate"
  : >"$WORK/p99"
  for round in $(seq "$ROUNDS"); do
    pg_sql "DROP TABLE IF EXISTS daily, seeds, replays, scores, schema_version CASCADE" >/dev/null 2>&1
    ports=
    for n in $(seq "$servers"); do
      # Every client comes from loopback: no per-address cap, as behind a proxy.
      "$SERVER" --port 0 --db "$PG_URI" --max-per-address 0 --run-for 600 >"$WORK/out$n" 2>/dev/null &
      PIDS+=($!)
      # One at a time: the first creates the schema.
      port=
      for _ in $(seq 100); do
        port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/out$n")
        [ -n "$port" ] && break
        sleep 0.05
      done
      [ -n "$port" ] || { echo "scored_pg_bench: a server does not start" >&2; exit 1; }
      ports=${ports:+$ports,}$port
    done
    "$LOAD" --port "$ports" --clients "$CLIENTS" --seconds "$SECONDS_EACH" >"$WORK/report"
    sed -n 's/^submissions_per_s //p' "$WORK/report" >>"$WORK/rate"
    sed -n 's/^latency_p99_ms //p' "$WORK/report" >>"$WORK/p99"
    grep -E '^errors [1-9]' "$WORK/report" && echo "scored_pg_bench: errors in round $round" >&2
    stop_servers
  done
  printf 'postgresql servers %d clients %d fsync %s: submissions_per_s median %s (rounds: %s), latency_p99_ms median %s\n' \
    "$servers" "$CLIENTS" "$PG_FSYNC" "$(median <"$WORK/rate")" "$(tr '\n' ' ' <"$WORK/rate" | sed 's/ $//')" \
    "$(median <"$WORK/p99")"
done
