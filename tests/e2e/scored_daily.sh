#!/usr/bin/env bash
# The day's table end to end: day's games played and recorded by the
# simulator's bot (yolkshaper-sim --record --daily), sent to a real
# yolkshaper-scored started here on loopback, verified and listed on
# /daily and its JSON; a resend, a practice try, a copy under another name
# and another day's game refused; the table kept across a restart; past
# the check limits, a marked 429 with a wait.
# Usage: bash scored_daily.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=${1:?build folder}
SERVER="$BUILD_DIR/yolkshaper-scored"
SIM="$BUILD_DIR/yolkshaper-sim"
for program in "$SERVER" "$SIM"; do
  [ -x "$program" ] || { echo "skip: $program is not built"; exit 0; }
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
expect_in() { case "$1" in *"$2"*) ;; *) fail "$3: '$2' not in: $1" ;; esac; }

# The server judges by its UTC day: the game of today, or of yesterday in
# the first hour of a day (its grace), so a game of minutes fits between
# its day's start and now.
now=$(date -u +%s)
if [ $((now % 86400)) -lt 3600 ]; then DAY=$(date -u -d @$((now - 86400)) +%F); else DAY=$(date -u -d @"$now" +%F); fi
OLD=2026-06-01

# record NAME SEED DAY: a game of two minutes; its "SCORE LEVEL PLACEMENTS".
record() {
  local line
  line=$("$SIM" --record "$WORK/$1.rpl" --daily "$3" --seed "$2" --minutes 2) || { fail "sim --record $1: $line"; return; }
  echo "$line" | sed -n 's/^recorded: score \([0-9]*\) level \([0-9]*\) placements \([0-9]*\) .*/\1 \2 \3/p'
}
ANN=$(record ann 1 "$DAY")
BOB=$(record bob 2 "$DAY")
record old 3 "$OLD" >/dev/null
[ -n "$ANN" ] && [ -n "$BOB" ] || { fail "the simulator recorded no games"; exit 1; }

start() {  # start OPTIONS...: on a free port; sets PID and PORT
  "$SERVER" --port 0 --db "$WORK/scores.db" --run-for 120 "$@" >"$WORK/out" 2>"$WORK/err" &
  PID=$!
  PORT=
  for _ in $(seq 50); do
    PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/out")
    [ -n "$PORT" ] && return 0
    sleep 0.1
  done
  fail "no notice line: $(cat "$WORK/out" "$WORK/err")"
  exit 1
}
stop() {
  kill -TERM "$PID"
  wait "$PID"
  expect_eq "$?" 0 "the server's exit status"
  PID=
}
get() { curl -s -g --max-time 5 "http://127.0.0.1:$PORT$1"; }
# enter NAME FILE: the status and the reply line.
enter() {
  curl -s -g --max-time 10 -w ' %{http_code}' -H 'Content-Type: application/octet-stream' \
    --data-binary @"$WORK/$2.rpl" "http://127.0.0.1:$PORT/daily/entry?name=$1"
}

start
expect_eq "$(enter Ann ann)" "[OK] [VERIFIED] 1 $ANN
 200" "Ann's game, the day's first"
expect_eq "$(enter Ann ann)" "[BAD_GOT] 1 $ANN
 200" "Ann's game sent again"
expect_in "$(enter Ann bob)" "[BAD] a practice game: this name's try of $DAY is taken" "Ann's second game"
expect_in "$(enter Ann bob)" " 409" "Ann's second game's status"
expect_in "$(enter Copycat ann)" "[BAD] this game is another name's entry of $DAY already" "Ann's game under another name"
expect_in "$(enter Fox old)" "[BAD] the day $OLD is over" "a game of $OLD"
expect_in "$(enter Fox old)" " 403" "a game of $OLD's status"
BOB_REPLY=$(enter 'Bob%20%3Cb%3E' bob)
expect_in "$BOB_REPLY" "[OK] [VERIFIED] " "Bob's game"
expect_in "$BOB_REPLY" " $BOB" "Bob's game's score, level and placements"

set -- $ANN
ann_json="\"name\":\"Ann\",\"score\":$1,\"level\":$2,\"placements\":$3}"
json=$(get "/daily/$DAY?format=json")
expect_in "$json" "{\"date\":\"$DAY\",\"entries\":[{\"rank\":" "the day's JSON"
expect_in "$json" "$ann_json" "Ann in the JSON"
expect_in "$json" '"name":"Bob \u003cb\u003e"' "Bob in the JSON"
page=$(get /daily)
[ "$DAY" = "$(date -u +%F)" ] || page=$(get "/daily/$DAY")
expect_in "$page" "<h1>Yolkshaper Daily $DAY</h1>" "the day's page"
expect_in "$page" "<td>Ann</td><td class=\"n\">$1</td>" "Ann on the page"
expect_in "$page" "<td>Bob &lt;b&gt;</td>" "Bob on the page, escaped"
expect_in "$(get /)" '<a href="/daily">' "the main page's link"
expect_eq "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$PORT/daily/2027-02-30")" 400 "a day that is none"
expect_eq "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$PORT/daily/2199-12-31")" 404 "a day to come"
stop

# Kept across a restart; one check a minute for a client: the next is
# refused at once with a marker and a wait.
start --checks-per-minute 1
expect_in "$(get "/daily/$DAY?format=json")" "$ann_json" "Ann after a restart"
ann_rank=2
case "$json" in *'"rank":1,"name":"Ann"'*) ann_rank=1 ;; esac
expect_eq "$(enter Ann ann)" "[BAD_GOT] $ann_rank $ANN
 200" "Ann's game after a restart, ranked beside Bob's"
limited=$(curl -s -i --max-time 10 --data-binary @"$WORK/ann.rpl" "http://127.0.0.1:$PORT/daily/entry?name=Ann")
expect_in "$limited" "HTTP/1.1 429" "past the minute's checks"
expect_in "$limited" "Retry-After: " "past the minute's checks, the wait"
expect_in "$limited" "[BAD] this address sent all the replays it may in a minute" "past the minute's checks, the line"
stop

[ "$FAILED" -eq 0 ] && echo "scored_daily: the day's table verified and listed on $DAY"
exit "$FAILED"
