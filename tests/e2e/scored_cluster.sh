#!/usr/bin/env bash
# Three yolkshaper-scored processes on one throwaway PostgreSQL cluster, as
# behind a load balancer: entries shared through any of them appear once on
# every server's page, an entry raced through all three is stored once; a
# server killed (SIGKILL) under load loses no entry it acknowledged; the
# database stopped under load makes the servers answer 503 (and /health
# say so) and they recover by themselves when it is back, again without
# losing an acknowledged entry.
# Usage: bash scored_cluster.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=${1:?build folder}
SOURCE_DIR=${2:?source folder}
SERVER="$BUILD_DIR/yolkshaper-scored"
[ -x "$SERVER" ] || { echo "skip: $SERVER is not built"; exit 0; }
command -v curl >/dev/null || { echo "skip: curl is missing"; exit 0; }
# shellcheck source=../support/pg_cluster.sh
source "$SOURCE_DIR/tests/support/pg_cluster.sh"
pg_find || { echo "skip: PostgreSQL's server programs are not installed"; exit 0; }

WORK=$(mktemp -d)
PIDS=()
LOAD=
cleanup() {
  [ -n "$LOAD" ] && kill "$LOAD" 2>/dev/null
  for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  wait 2>/dev/null
  pg_remove
  rm -rf "$WORK"
}
trap cleanup EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

pg_start || exit 1

PORTS=()
for n in 0 1 2; do
  "$SERVER" --port 0 --db "$PG_URI" --run-for 120 >"$WORK/out$n" 2>"$WORK/err$n" &
  PIDS[n]=$!
done
for n in 0 1 2; do
  for _ in $(seq 100); do
    PORTS[n]=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/out$n")
    [ -n "${PORTS[n]}" ] && break
    sleep 0.05
  done
  [ -n "${PORTS[n]}" ] || { echo "FAIL: server $n does not start: $(cat "$WORK/err$n")"; exit 1; }
done

get() { curl -s -g --max-time 10 "http://127.0.0.1:$1$2"; }
status() { curl -s -o /dev/null -w '%{http_code}' --max-time 10 "http://127.0.0.1:$1$2"; }

# The load: THREADS clients send distinct, valid entries (at most 15000,
# ids from FIRST) round robin to the ports for SECONDS; every entry a server acknowledged
# ([OK] or [BAD_GOT]) is a line "id name" in ACKED; the tally of answers
# by kind goes to standard output as "kind count" lines.
cat >"$WORK/load.py" <<'PY'
import http.client, sys, threading, time
ports = [int(p) for p in sys.argv[1].split(",")]
first, seconds, threads, acked_path = int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
modes = ["Easy", "Medium", "Hard", "Relaxed"]
lock = threading.Lock()
next_id = [first]
tally, acked = {}, []
end = time.monotonic() + seconds

def query(i):
    score, level = 1000 + i, 1 + i % 50
    x = (((i // 7) * 131 + level * 1031 + score * 17) & 0xFFFFFFFF) % 65521
    return ("g=Yolkshaper&s=%d&n=Load%d&l=%d&t=2147483647&p=Linux&x=%d&i=%d&x2=0&x3=3&d=%s&d2=&v=111"
            % (score, i, level, x, i, modes[i % 4]))

def client():
    while time.monotonic() < end:
        with lock:
            i = next_id[0]
            next_id[0] += 1
        if i >= first + 15000:
            break
        kind = "refused"
        try:
            c = http.client.HTTPConnection("127.0.0.1", ports[i % len(ports)], timeout=10)
            c.request("GET", "/sendscores.php?" + query(i))
            r = c.getresponse()
            body = r.read().decode("ascii", "replace")
            c.close()
            kind = "ok" if body.startswith("[OK]") else "known" if body.startswith("[BAD_GOT]") else "status%d" % r.status
        except (OSError, http.client.HTTPException):
            pass
        with lock:
            tally[kind] = tally.get(kind, 0) + 1
            if kind in ("ok", "known"):
                acked.append("%d Load%d" % (i, i))
        if kind not in ("ok", "known"):
            time.sleep(0.01)

workers = [threading.Thread(target=client) for _ in range(threads)]
for w in workers: w.start()
for w in workers: w.join()
with open(acked_path, "w") as f:
    f.write("".join(a + "\n" for a in acked))
for kind, count in sorted(tally.items()):
    print(kind, count)
PY

# Every acknowledged entry of file $1 is stored exactly once.
all_stored() {
  pg_sql "SELECT entry_id || ' ' || convert_from(name, 'SQL_ASCII') || ' ' || COUNT(*) FROM scores GROUP BY entry_id, name" \
    >"$WORK/stored" || { fail "$2: the database cannot be read"; return; }
  local missing
  missing=$(awk 'NR == FNR { n[$1 " " $2] = $3; next } n[$1 " " $2] != 1 { print; exit }' "$WORK/stored" "$1")
  [ -z "$missing" ] || fail "$2: acknowledged entry '$missing' is not stored once"
  [ -s "$1" ] || fail "$2: nothing was acknowledged"
}

tally() { awk -v k="$2" '$1 == k { print $2 }' "$1"; }

# --- spread over three servers, shown by every one ----------------------------------
check() { echo $(( (((($1 / 7) * 131 + $2 * 1031 + $3 * 17)) & 0xFFFFFFFF) % 65521 )); }
query() { echo "g=Yolkshaper&s=$3&n=$2&l=$4&t=2147483647&p=Linux&x=$(check "$1" "$4" "$3")&i=$1&x2=0&x3=7&d=$5&d2=&v=111"; }
MODES=(Easy Medium Hard Relaxed)
for i in $(seq 0 11); do
  reply=$(get "${PORTS[i % 3]}" "/sendscores.php?$(query $((100 + i)) "Spread$i" $((500 + i)) 3 "${MODES[i % 4]}")")
  case "$reply" in "[OK]"*) ;; *) fail "entry $i through server $((i % 3)): got '$reply'" ;; esac
done
for n in 0 1 2; do
  json=$(get "${PORTS[n]}" /scores.json)
  for i in $(seq 0 11); do
    [ "$(grep -o "\"name\": \"Spread$i\"" <<<"$json" | wc -l)" -eq 1 ] || fail "server $n does not list Spread$i once"
  done
  i=$(((n + 1) % 3))
  reply=$(get "${PORTS[n]}" "/sendscores.php?$(query $((100 + i)) "Spread$i" $((500 + i)) 3 "${MODES[i % 4]}")")
  case "$reply" in "[BAD_GOT]"*) ;; *) fail "an entry of another server, through server $n: got '$reply'" ;; esac
  expect=$(get "${PORTS[n]}" /health)
  [ "$expect" = "ok" ] || fail "server $n /health: got '$expect'"
done

# The same entry through all three at once, ten times: one [OK] each time.
for i in $(seq 1 10); do
  q=$(query $((200 + i)) "Race$i" 900 4 Hard)
  racers=()
  for n in 0 1 2; do
    get "${PORTS[n]}" "/sendscores.php?$q" >"$WORK/race$n" &
    racers+=($!)
  done
  wait "${racers[@]}"
  ok=$(cat "$WORK/race0" "$WORK/race1" "$WORK/race2" | grep -c '^\[OK\]')
  known=$(cat "$WORK/race0" "$WORK/race1" "$WORK/race2" | grep -c '^\[BAD_GOT\]')
  [ "$ok" -eq 1 ] && [ "$known" -eq 2 ] || fail "race $i: $ok [OK] and $known [BAD_GOT]"
done

# --- a server killed under load ------------------------------------------------------
python3 "$WORK/load.py" "${PORTS[0]},${PORTS[1]},${PORTS[2]}" 1000 3 24 "$WORK/acked1" >"$WORK/tally1" &
LOAD=$!
sleep 1.2
kill -KILL "${PIDS[2]}"
{ wait "${PIDS[2]}"; } 2>/dev/null
wait "$LOAD"
LOAD=
all_stored "$WORK/acked1" "server killed"
[ "$(tally "$WORK/tally1" refused)" -gt 0 ] || fail "the killed server was never missed: $(cat "$WORK/tally1")"
grep -q '^status' "$WORK/tally1" && fail "answers other than acknowledgements under load: $(cat "$WORK/tally1")"

# --- the database stopped and started again under load --------------------------------
SURVIVORS="${PORTS[0]},${PORTS[1]}"
python3 "$WORK/load.py" "$SURVIVORS" 16000 6 24 "$WORK/acked2" >"$WORK/tally2" &
LOAD=$!
sleep 1
pg_stop fast || fail "the database does not stop"
for n in 0 1; do
  [ "$(status "${PORTS[n]}" /health)" = 503 ] || fail "server $n /health while the database is away"
  [ "$(status "${PORTS[n]}" "/sendscores.php?$(query 300 Away 100 1 Easy)")" = 503 ] ||
    fail "server $n: a submission while the database is away is not answered 503"
done
sleep 1
pg_again || fail "the database does not start again"
for n in 0 1; do
  back=
  for _ in $(seq 100); do
    [ "$(status "${PORTS[n]}" /health)" = 200 ] && { back=1; break; }
    sleep 0.1
  done
  [ -n "$back" ] || fail "server $n does not recover when the database is back"
  reply=$(get "${PORTS[n]}" "/sendscores.php?$(query $((310 + n)) "Back$n" 100 1 Easy)")
  case "$reply" in "[OK]"*) ;; *) fail "server $n after the database is back: got '$reply'" ;; esac
done
wait "$LOAD"
LOAD=
all_stored "$WORK/acked2" "database restarted"
[ "$(tally "$WORK/tally2" status503)" -gt 0 ] || fail "no 503 while the database was away: $(cat "$WORK/tally2")"
grep -v '^status503 \|^ok \|^known \|^refused ' "$WORK/tally2" | grep -q . && fail "unexpected answers: $(cat "$WORK/tally2")"

[ "$FAILED" -eq 0 ] && echo "scored_cluster: all checks passed ($(tr '\n' ' ' <"$WORK/tally1")/ $(tr '\n' ' ' <"$WORK/tally2"))"
exit "$FAILED"
