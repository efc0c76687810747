#!/usr/bin/env bash
# yolkshaper-scored as a program: options, refusals, storage, the page,
# clean stops; on a SQLite file, or with "postgres" on a throwaway
# PostgreSQL cluster started here.
# Usage: bash scored_server.sh BUILD_DIR SOURCE_DIR [sqlite|postgres]
set -u
BUILD_DIR=${1:?build folder}
SOURCE_DIR=${2:-.}
BACKEND=${3:-sqlite}
SERVER="$BUILD_DIR/yolkshaper-scored"
if [ ! -x "$SERVER" ]; then
  echo "skip: $SERVER is not built"
  exit 0
fi
command -v curl >/dev/null || { echo "skip: curl is missing"; exit 0; }

WORK=$(mktemp -d)
PID=
cleanup() {
  [ -n "$PID" ] && kill -TERM "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
  [ "$BACKEND" = postgres ] && pg_remove
  rm -rf "$WORK"
}
trap cleanup EXIT
if [ "$BACKEND" = postgres ]; then
  # shellcheck source=../support/pg_cluster.sh
  source "$SOURCE_DIR/tests/support/pg_cluster.sh"
  pg_find || { echo "skip: PostgreSQL's server programs are not installed"; exit 0; }
  pg_start || exit 1
  DB=$PG_URI OTHER_DB=$PG_URI
else
  DB="$WORK/scores.db" OTHER_DB="$WORK/other.db"
fi

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"; }

# Starts the server on a free port with the given database; sets PID and PORT.
start() {
  "$SERVER" --port 0 --db "$1" --run-for 120 >"$WORK/out" 2>"$WORK/err" &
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

# Sends SIGTERM and waits at most 5 s; the exit status.
stop() {
  kill -TERM "$PID"
  for _ in $(seq 50); do
    if ! kill -0 "$PID" 2>/dev/null; then
      wait "$PID"
      local status=$?
      PID=
      return $status
    fi
    sleep 0.1
  done
  kill -KILL "$PID"
  PID=
  return 99
}

get() { curl -s -g --path-as-is --max-time 5 "http://127.0.0.1:$PORT$1"; }

# The check value, in the same unsigned 32-bit arithmetic as the game.
check() {
  local id=$1 level=$2 score=$3 extra=$4 part=$4
  [ $((extra & 0xFFFFFFFF)) -gt 10000 ] && part=0
  echo $(( (((id / 7) * 131 + level * 1031 + score * 17 + part * 2753) & 0xFFFFFFFF) % 65521 ))
}

# query ID NAME SCORE LEVEL MODE: a complete, honest query.
query() {
  local x
  x=$(check "$1" "$4" "$3" 2147483647)
  echo "g=Yolkshaper&s=$3&n=$2&l=$4&t=2147483647&p=Linux&x=$x&i=$1&x2=0&x3=7&d=$5&d2=&v=111"
}

# --- options ------------------------------------------------------------------
"$SERVER" --help >/dev/null || fail "--help should succeed"
for bad in "--bogus" "--port abc" "--port 70000" "--port" "--run-for 0" "--db="; do
  # shellcheck disable=SC2086
  "$SERVER" $bad >/dev/null 2>"$WORK/err"
  expect_eq "$?" 2 "exit status for '$bad'"
  grep -q "yolkshaper-scored: " "$WORK/err" || fail "no error line for '$bad'"
done
if [ "$BACKEND" = postgres ]; then
  # Nobody listening; a password in the URI, refused and never shown.
  for bad in "postgresql://scored@127.0.0.1:1/scores" "${PG_URI/scored@/scored:Secret9@}" "$PG_URI?password=Secret9"; do
    "$SERVER" --port 0 --db "$bad" >"$WORK/out" 2>"$WORK/err"
    expect_eq "$?" 1 "exit status for database $bad"
    grep -q "cannot open database" "$WORK/err" || fail "no error line for database $bad"
    grep -q "Secret9" "$WORK/out" "$WORK/err" && fail "the password is shown: $(cat "$WORK/err")"
  done
else
  echo "not a database, just text" >"$WORK/notdb"
  "$SERVER" --port 0 --db "$WORK/notdb" >/dev/null 2>"$WORK/err"
  expect_eq "$?" 1 "exit status for a foreign database file"
  grep -q "cannot open database" "$WORK/err" || fail "no error line for a foreign database"
  "$SERVER" --port 0 --db "$WORK/missing/folder/s.db" >/dev/null 2>"$WORK/err"
  expect_eq "$?" 1 "exit status for an unwritable database path"
fi

# --- requests -----------------------------------------------------------------
start "$DB" || exit 1
grep -q "(database $DB)" "$WORK/out" || fail "the notice does not name the database"

GOOD=$(query 2718 "Hen%20%26%20Co" 4730 9 Hard)
X=$(check 2718 9 4730 2147483647)
OFF_BY_ONE=${GOOD/x=$X/x=$(( (X + 1) % 65521 ))}
expect_eq "$(get "/sendscores.php?$GOOD" | head -c 4)" "[OK]" "new entry"
expect_eq "$(get "/sendscores.php?$GOOD" | head -c 9)" "[BAD_GOT]" "same entry again"

LONG=$(printf 'a%.0s' $(seq 5000))
while IFS='|' read -r name target; do
  reply=$(get "$target")
  case "$reply" in
    "[BAD]"*) ;;
    *) fail "$name: expected [BAD], got '$reply'" ;;
  esac
done <<EOF
check value off by one|/sendscores.php?$OFF_BY_ONE
missing field|/sendscores.php?${GOOD/&v=111/}
field twice|/sendscores.php?$GOOD&s=1
unknown mode|/sendscores.php?$(query 5 Pip 100 1 Expert)
wrong game|/sendscores.php?${GOOD/g=Yolkshaper/g=Other}
name of 21 characters|/sendscores.php?$(query 5 abcdefghijklmnopqrstu 100 1 Easy)
line end in name|/sendscores.php?$(query 5 a%0D%0Ab 100 1 Easy)
broken escape|/sendscores.php?$(query 5 a%G1 100 1 Easy)
cut escape|/sendscores.php?$(query 5 a%4 100 1 Easy)
level 0|/sendscores.php?$(query 5 Pip 100 0 Easy)
id 0|/sendscores.php?$(query 0 Pip 100 1 Easy)
id 40000|/sendscores.php?$(query 40000 Pip 100 1 Easy)
score with plus sign|/sendscores.php?${GOOD/s=4730/s=+4730}
score past 32 bits|/sendscores.php?${GOOD/s=4730/s=99999999999}
no query|/sendscores.php
empty pair|/sendscores.php?$GOOD&
request of 5000 bytes|/sendscores.php?$GOOD&pad=$LONG
request of 9000 bytes|/sendscores.php?$GOOD&pad=$LONG$LONG
EOF
reply=$(curl -s --max-time 5 --data "a=b" "http://127.0.0.1:$PORT/sendscores.php?$GOOD")
case "$reply" in "[BAD]"*) ;; *) fail "POST: expected [BAD], got '$reply'" ;; esac

# Names are data, never SQL or markup.
expect_eq "$(get "/sendscores.php?$(query 11 "x%27)%3BDROP%20TABLE%20s%3B--" 300 1 Easy)" | head -c 4)" "[OK]" "quote in name"
expect_eq "$(get "/sendscores.php?$(query 12 "%3Cscript%3Ealert(1)" 200 1 Easy)" | head -c 4)" "[OK]" "markup in name"
expect_eq "$(get "/sendscores.php?$(query 13 Ren%E9 100 1 Easy)" | head -c 4)" "[OK]" "Latin-1 name"

PAGE=$(get "/")
for part in "Hen &amp; Co" ">4730<" "x&#39;);DROP TABLE s;--" "&lt;script&gt;alert(1)" "Ren&#233;" \
            "<h2>Easy</h2>" "<h2>Medium</h2>" "<h2>Hard</h2>" "<h2>Relaxed</h2>"; do
  case "$PAGE" in *"$part"*) ;; *) fail "page lacks '$part'" ;; esac
done
case "$PAGE" in *"<script>"*) fail "page holds an unescaped script tag" ;; esac
expect_eq "$(curl -s -o /dev/null -w '%{http_code}' --max-time 5 "http://127.0.0.1:$PORT/nothing")" 404 "unknown path"

stop
expect_eq "$?" 0 "exit status after SIGTERM"
grep -q "stopped" "$WORK/out" || fail "no stop notice"

# --- the database outlives the process ------------------------------------------
start "$DB" || exit 1
case "$(get "/")" in *"Hen &amp; Co"*) ;; *) fail "entry lost across a restart" ;; esac
expect_eq "$(get "/sendscores.php?$GOOD" | head -c 9)" "[BAD_GOT]" "entry known after a restart"
"$SERVER" --port "$PORT" --db "$OTHER_DB" >/dev/null 2>"$WORK/err"
expect_eq "$?" 1 "exit status for a port in use"
grep -q "cannot listen" "$WORK/err" || fail "no error line for a port in use"
kill -INT "$PID"
for _ in $(seq 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
wait "$PID"
expect_eq "$?" 0 "exit status after SIGINT"
PID=

# --- --run-for stops by itself ----------------------------------------------------
"$SERVER" --port 0 --db "$DB" --run-for 1 >/dev/null 2>&1 &
PID=$!
for _ in $(seq 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$PID" 2>/dev/null; then
  fail "--run-for 1 still running after 5 s"
else
  wait "$PID"
  expect_eq "$?" 0 "exit status after --run-for"
fi
PID=

[ "$FAILED" = 0 ] && echo "scored_server: all checks passed ($BACKEND)"
exit "$FAILED"
