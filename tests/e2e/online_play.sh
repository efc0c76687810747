#!/usr/bin/env bash
# The game's online side end to end, the game played by the driver against
# a real yolkshaper-scored started here on loopback. An Easy game started
# from a seed the game fetched when its game choice opened: shared, its
# replay verified (the seed's issue moved back in the database by two
# hours, the time such a game takes a person), listed verified. The day's
# game of today: sent as the day's entry when it ends, verified, its rank
# shown on the daily screen and listed in /daily's JSON, which the screen's
# "Top 10" reads; a practice try after it not sent; the day's game of a
# day long over sent and refused. The driver moves the requests only at
# "online wait", so what each frame shows never depends on the server's
# speed.
# Usage: bash online_play.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=${1:?build folder}
SERVER="$BUILD_DIR/yolkshaper-scored"
DRIVE="$BUILD_DIR/yolkshaper-drive"
GAME="$BUILD_DIR/yolkshaper"
SIM="$BUILD_DIR/yolkshaper-sim"
for program in "$SERVER" "$DRIVE" "$GAME" "$SIM"; do
  [ -x "$program" ] || { echo "skip: $program is not built"; exit 0; }
done
command -v curl >/dev/null || { echo "skip: curl is missing"; exit 0; }
python3 -c "import sqlite3, json" 2>/dev/null || { echo "skip: python3 has no sqlite3"; exit 0; }

WORK=$(mktemp -d)
OUT="$BUILD_DIR/e2e/online_play"
PID=
cleanup() {
  [ -n "$PID" ] && kill -TERM "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

# The server judges by its UTC day: today, or yesterday in the first hour
# of a day (within its grace), so a game of minutes fits since its day began.
now=$(date -u +%s)
if [ $((now % 86400)) -lt 3600 ]; then DAY=$(date -u -d @$((now - 86400)) +%F); else DAY=$(date -u -d @"$now" +%F); fi
OLD=$(date -u -d @$((now - 5 * 86400)) +%F)

"$SERVER" --port 0 --db "$WORK/scores.db" --run-for 280 >"$WORK/out" 2>"$WORK/err" &
PID=$!
PORT=
for _ in $(seq 50); do
  PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/out")
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { fail "no notice line: $(cat "$WORK/out" "$WORK/err")"; exit 1; }
get() { curl -s -g --max-time 10 "http://127.0.0.1:$PORT$1"; }

# A fresh per-user folder that names the server.
new_home() {
  rm -rf "$WORK/home"
  mkdir -p "$WORK/home/Yolkshaper"
  cat >"$WORK/home/Yolkshaper/config.xml" <<EOF
<?xml version="1.0" encoding="UTF-8" ?>
<VantorXML>
	<ScoreServerHost>127.0.0.1:$PORT</ScoreServerHost>
</VantorXML>
EOF
}
run_drive() {
  timeout 250 "$DRIVE" --game "$GAME" --out "$OUT" --home "$WORK/home" "$WORK/$1" -- --nosound \
    || fail "the driver script $1 failed (status $?)"
}

# An Easy game from the seed fetched while the game choice showed, played
# at a person's pace (a placement about every 1.7 s), entered as "Hen".
cat >"$WORK/easy.drive" <<EOF
set date $DAY
frames 30
click 400 175
frames 5
expect screen game-choice
expect online seed none
online wait
expect online seed held
click 220 265
frames 25
expect screen play
expect game kind 1
expect game seeded 1
click 780 580
play to-end 100000 40
frames 170
expect screen name-entry
type Hen
key Return
frames 25
expect screen high-scores
replay export easy.rpl
close
EOF
# A game of the seed's numbers may score too little for the table (the
# name is not asked then): another one, from another seed (three at most,
# within the server's four seeds a minute with the daily part's one).
for attempt in 1 2 3; do
  new_home
  rm -f "$OUT/easy.rpl"
  timeout 250 "$DRIVE" --game "$GAME" --out "$OUT" --home "$WORK/home" "$WORK/easy.drive" -- --nosound 2>"$WORK/easy.err"
  status=$?
  [ "$status" -eq 0 ] && break
  grep -q 'easy.drive:2[01]: ' "$WORK/easy.err" || break
done
[ "$status" -eq 0 ] || fail "the driver script easy.drive failed (status $status): $(cat "$WORK/easy.err")"
[ -s "$OUT/easy.rpl" ] || { fail "the driver exported no replay"; exit 1; }
"$SIM" --replay "$OUT/easy.rpl" >/dev/null || fail "the Easy game's replay does not play back"
# Its seed issued two hours ago: the game's play time fits since then.
python3 -c 'import sqlite3, sys
c = sqlite3.connect(sys.argv[1], timeout=10)
c.execute("UPDATE seeds SET issued = issued - 7200")
c.commit()' "$WORK/scores.db"

cat >"$WORK/share.drive" <<EOF
set date $DAY
frames 30
click 400 335
frames 25
expect screen high-scores
click 350 550
frames 3
expect scores-view sharing
expect shared 1
close
EOF
run_drive share.drive
JSON=$(get /scores.json)
grep -q '"name": "Hen", "score": [0-9]*, "level": [0-9]*, "minutes": [0-9]*, "date": "[0-9-]*", "verified": true' <<<"$JSON" \
  || fail "Hen's Easy game is not listed verified: $JSON"

# The day's game: the counted try sent and verified, the table read; a
# practice try not sent; a game of a day long over refused.
cat >"$WORK/daily.drive" <<EOF
set date $DAY
frames 30
click 400 175
frames 25
click 580 335
frames 25
expect screen daily
expect online table waiting
online wait
frames 1
expect online table done 0
click 215 455
frames 25
expect screen play
expect game seeded 0
click 780 580
play to-end 100000 40
frames 170
expect screen daily
expect online entry sending
online wait
frames 1
expect online entry taken 1
expect daily note Counted, online rank 1
click 585 455
frames 2
expect online table done 1
shot daily-online.png
click 215 455
frames 25
expect screen play
play to-end 100000 40
frames 170
expect screen daily
expect daily practice 1
online wait
expect online entry taken 1
set date $OLD
click 400 528
frames 25
click 580 335
frames 25
expect screen daily
click 215 455
frames 25
play to-end 100000 40
frames 170
expect screen daily
online wait
frames 1
expect online entry refused
expect daily note Counted, refused online
close
EOF
run_drive daily.drive
TABLE=$(get "/daily/$DAY?format=json")
python3 -c 'import json, sys
t = json.loads(sys.argv[1])
assert t["date"] == sys.argv[2], t
assert [e["name"] for e in t["entries"]] == ["Hen"], t
' "$TABLE" "$DAY" || fail "today's table does not list Hen's one game: $TABLE"
SENT=$(grep -c '"POST /daily/entry' "$WORK/err")
[ "$SENT" = 2 ] || fail "expected two day's entries sent (today's try, the old day's), the server got $SENT: $(grep daily "$WORK/err")"
grep -q '"POST /daily/entry[^"]*" 200 ' "$WORK/err" || fail "today's entry was not taken: $(grep daily "$WORK/err")"
grep -q '"POST /daily/entry[^"]*" 4[0-9][0-9] ' "$WORK/err" || fail "the old day's entry was not refused: $(grep daily "$WORK/err")"
OLDTABLE=$(get "/daily/$OLD?format=json")
case "$OLDTABLE" in *'"entries":[]'*|*'"entries": []'*|*404*|*BAD*) ;; *) fail "the old day lists an entry: $OLDTABLE" ;; esac

kill -0 "$PID" 2>/dev/null || fail "the server did not stay up"
echo "the server's log of the game's requests (status, bytes, milliseconds):"
grep -E '"(GET /seed|GET /sendscores.php|POST /sendreplay.php|POST /daily/entry|GET /daily/[0-9-]+ HTTP/1.0)' "$WORK/err" | sed 's/^[^"]*/  /' 
[ "$FAILED" -eq 0 ] && echo "ok"
exit "$FAILED"
