#!/usr/bin/env bash
# Verified sharing end to end on loopback: a real game played to its end in
# the game, its entry shared through "Share Scores", its replay played again
# by yolkshaper-scored and marked verified (in the game, on the page, in
# /scores.json, downloadable as the very bytes the game kept); a second run
# learns it is verified without sending it again. A forged entry with a
# correct check value and no replay stays unverified and is absent with
# --verified-only; a tampered replay, a replay of another game and the
# verified replay sent for a copy of its entry are refused with [BAD].
# Usage: bash scores_verified.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=${1:?build folder}
SOURCE_DIR=${2:?source folder}
SERVER="$BUILD_DIR/yolkshaper-scored"
DRIVE="$BUILD_DIR/yolkshaper-drive"
GAME="$BUILD_DIR/yolkshaper"
TOOL="$BUILD_DIR/vantor-data"
for program in "$SERVER" "$DRIVE" "$GAME" "$TOOL"; do
  if [ ! -x "$program" ]; then
    echo "skip: $program is not built"
    exit 0
  fi
done
command -v curl >/dev/null || { echo "skip: curl is missing"; exit 0; }

WORK=$(mktemp -d)
OUT="$BUILD_DIR/e2e/scores_verified"
PID=
cleanup() {
  if [ -n "$PID" ]; then
    kill -TERM "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
expect_start() { case "$1" in "$2"*) ;; *) fail "$3: expected '$2...', got '$1'" ;; esac; }

# Starts the server on a free port (extra options after the database);
# sets PID and PORT. It stops by itself after two minutes whatever happens.
start() {
  local db=$1
  shift
  "$SERVER" --port 0 --db "$db" --run-for 120 "$@" >"$WORK/server.out" 2>"$WORK/server.err" &
  PID=$!
  PORT=
  for _ in $(seq 50); do
    PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/server.out")
    [ -n "$PORT" ] && return 0
    sleep 0.1
  done
  fail "the server gave no notice line: $(cat "$WORK/server.out" "$WORK/server.err")"
  exit 1
}
stop() {
  kill -TERM "$PID"
  wait "$PID"
  PID=
}
get() { curl -s -g --max-time 10 "http://127.0.0.1:$PORT$1"; }
post() { curl -s -g --max-time 10 -H 'Content-Type: application/octet-stream' --data-binary "@$2" "http://127.0.0.1:$PORT$1"; }

# The check value, in the same unsigned 32-bit arithmetic as the game.
check() {
  local id=$1 level=$2 score=$3 part=0
  echo $(( (((id / 7) * 131 + level * 1031 + score * 17 + part * 2753) & 0xFFFFFFFF) % 65521 ))
}
# query ID NAME SCORE LEVEL MINUTES MODE: an honest query as the game sends it.
query() {
  echo "g=Yolkshaper&s=$3&n=$2&l=$4&t=2147483647&p=Linux&x=$(check "$1" "$4" "$3")&i=$1&x2=0&x3=$5&d=$6&d2=&v=111"
}

start "$WORK/scores.db"
mkdir -p "$WORK/home/Yolkshaper"
cat >"$WORK/home/Yolkshaper/config.xml" <<EOF2
<?xml version="1.0" encoding="UTF-8" ?>
<VantorXML>
	<ScoreServerHost>127.0.0.1:$PORT</ScoreServerHost>
</VantorXML>
EOF2

# A Relaxed game played to its end by the driver's bot, entered as "Hen",
# shared: accepted, and its replay verified.
cat >"$WORK/first.drive" <<EOF2
frames 30
click 400 175
frames 25
click 580 265
frames 25
click 780 580
play to-end 400000
frames 170
expect screen name-entry
type Hen
key Return
frames 25
expect screen high-scores
expect score-name 1 Hen
expect verify-status 1 0
click 350 550
frames 3
expect scores-view sharing
expect share-status 1 1
expect verify-status 1 1
frames 10
shot verified.png
click 120 550
frames 10
expect scores-view table
expect verify-status 1 1
shot verified-table.png
replay export game.rpl
close
EOF2
# The next run: the server says the entry is verified; nothing is sent twice.
cat >"$WORK/second.drive" <<EOF2
frames 30
click 400 335
frames 25
expect screen high-scores
click 350 550
frames 3
expect share-status 1 3
expect verify-status 1 1
close
EOF2
run_drive() {
  timeout 150 "$DRIVE" --game "$GAME" --out "$OUT" --home "$WORK/home" "$WORK/$1" -- --nosound \
    || fail "the driver script $1 failed (status $?)"
}
run_drive first.drive
REPLAY="$OUT/game.rpl"
[ -s "$REPLAY" ] || { fail "the driver exported no replay"; exit 1; }
# replay: kind relaxed score S level L placements P minutes M frames F
read -r _ _ _ _ SCORE _ LEVEL _ _ _ MINUTES _ _ < <("$BUILD_DIR/yolkshaper-sim" --replay "$REPLAY")
[ -n "$MINUTES" ] || fail "yolkshaper-sim does not play the exported replay"

JSON=$(get /scores.json)
ID=$(sed -n 's/.*"id": \([0-9]*\), "name": "Hen".*/\1/p' <<<"$JSON")
[ -n "$ID" ] || fail "no entry of Hen in /scores.json: $JSON"
grep -q "\"name\": \"Hen\", \"score\": $SCORE, \"level\": $LEVEL, \"minutes\": $MINUTES, \"date\": \"[0-9-]*\", \"verified\": true, \"replay\": \"/replay/$ID.rpl\"" <<<"$JSON" \
  || fail "Hen's entry is not listed as verified: $JSON"
get "/replay/$ID.rpl" >"$WORK/download.rpl"
cmp -s "$WORK/download.rpl" "$REPLAY" || fail "the downloaded replay is not the game's own"
case "$(get /)" in
  *"<td>Hen</td>"*"<span class=\"verified\">verified</span> <a href=\"/replay/$ID.rpl\" download>replay</a>"*) ;;
  *) fail "the page does not mark Hen's entry verified with its replay" ;;
esac

run_drive second.drive

# A forged entry: a correct check value, no replay.
FORGED=$(query 4242 Forger 99990 40 30 Relaxed)
expect_start "$(get "/sendscores.php?$FORGED")" "[OK]" "the forged entry"
grep -q '"name": "Forger", "score": 99990, "level": 40, "minutes": 30, "date": "[0-9-]*", "verified": false, "replay": null' \
  <<<"$(get /scores.json)" || fail "the forged entry is not listed as unverified"
case "$(get /)" in *"<td>Forger</td>"*"</td><td></td></tr>"*) ;; *) fail "the page marks the forged entry" ;; esac

# Refusals, each changing nothing.
line=$("$TOOL" replay-info "$REPLAY" --actions | grep -m1 ': press on nest ')
offset=$(sed -nE 's/.* byte ([0-9]+) .*/\1/p' <<<"$line")
nest=$(sed -nE 's/.*press on nest ([0-9]).*/\1/p' <<<"$line")
cp "$REPLAY" "$WORK/tampered.rpl"
printf "\\$(printf '%03o' $(((nest + 1) % 3)))" | dd of="$WORK/tampered.rpl" bs=1 seek=$((offset + 1)) conv=notrunc status=none
cmp -s "$WORK/tampered.rpl" "$REPLAY" && fail "the replay was not tampered with"
COPY=$(query 4243 Copycat "$SCORE" "$LEVEL" "$MINUTES" Relaxed)
expect_start "$(get "/sendscores.php?$COPY")" "[OK]" "a copy of Hen's entry under another name"
head -c 100 /dev/urandom >"$WORK/noise.bin"
: >"$WORK/empty.bin"
while IFS='|' read -r name target body; do
  reply=$(post "$target" "$body")
  expect_start "$reply" "[BAD]" "$name"
done <<EOF2
tampered replay for the copy|/sendreplay.php?$COPY|$WORK/tampered.rpl
the verified replay for the copy|/sendreplay.php?$COPY|$REPLAY
a replay of another game|/sendreplay.php?$FORGED|$SOURCE_DIR/tests/fixtures/replays/relaxed_to_end.rpl
noise|/sendreplay.php?$FORGED|$WORK/noise.bin
no body|/sendreplay.php?$FORGED|$WORK/empty.bin
an entry the server does not hold|/sendreplay.php?$(query 4244 Nobody "$SCORE" "$LEVEL" "$MINUTES" Relaxed)|$REPLAY
EOF2
JSON=$(get /scores.json)
[ "$(grep -o '"verified": true' <<<"$JSON" | wc -l)" -eq 1 ] || fail "a refusal changed what is verified: $JSON"
kill -0 "$PID" 2>/dev/null || fail "the server did not stay up"
stop

# Only verified entries with --verified-only.
start "$WORK/scores.db" --verified-only
grep -q "verified entries only" "$WORK/server.out" || fail "the notice does not say verified entries only"
JSON=$(get /scores.json)
PAGE=$(get /)
grep -q '"verifiedOnly": true' <<<"$JSON" || fail "the JSON does not say verified only"
grep -q '"name": "Hen"' <<<"$JSON" || fail "Hen's verified entry is missing with --verified-only"
case "$JSON$PAGE" in *Forger*|*Copycat*) fail "an unverified entry is shown with --verified-only" ;; esac
case "$PAGE" in *"<td>Hen</td>"*) ;; *) fail "the page lacks Hen's entry with --verified-only" ;; esac
stop

[ "$FAILED" -eq 0 ] && echo "ok"
exit "$FAILED"
