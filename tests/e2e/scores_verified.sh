#!/usr/bin/env bash
# Verified sharing end to end on loopback. A real game played to its end in
# the game and shared through "Share Scores": stored, and its replay, whose
# start clock seeded it, refused as proof (under the driver no request moves
# without "online wait", so this game fetches no seed; online_play.sh plays one that does).
# A game started from a seed the server issued (GET /seed), recorded by the
# simulator's bot at a person's pace: refused while its play time is longer
# than the time since the seed's issue, then verified (on the page, in
# /scores.json, downloadable as the very bytes sent). The forgeries tried
# against that, each refused with its own reason and changing nothing (the
# replies are printed): a copy under another name, a second game of a spent
# seed, a game re-ended, the same sent again, padding, a seed never
# issued, an expired seed; seeds past a client's limits. A forged entry
# with a correct check value and no replay stays unverified and is absent
# with --verified-only.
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

SIM="$BUILD_DIR/yolkshaper-sim"
[ -x "$SIM" ] || { echo "skip: $SIM is not built"; exit 0; }
python3 -c "import sqlite3" 2>/dev/null || { echo "skip: python3 has no sqlite3"; exit 0; }
# Moves a seed's issue back by SECONDS in the running server's database, as
# if it had been issued that long ago (the game then had the time to be
# played at a person's pace).
age_seed() {
  python3 -c 'import sqlite3, sys
c = sqlite3.connect(sys.argv[1], timeout=10)
c.execute("UPDATE seeds SET issued = issued - ? WHERE token = ?", (int(sys.argv[3]), sys.argv[2]))
c.commit()' "$WORK/scores.db" "$1" "$2"
}
seed() { get /seed | sed -n 's/^\[SEED\] \([0-9a-f]\{32\}\) [0-9]*$/\1/p'; }
# record FILE TOKEN [SEED]: a Relaxed game of two minutes from TOKEN; sets
# SCORE LEVEL MINUTES.
record() {
  "$SIM" --record "$1" --kind relaxed --minutes 2 --token "$2" --seed "${3:-1}" >/dev/null || fail "the sim did not record $1"
  read -r _ _ _ _ SCORE _ LEVEL _ _ _ MINUTES _ _ < <("$SIM" --replay "$1")
}
# attempt NAME QUERY FILE EXPECTED: an upload whose reply must start with
# EXPECTED; the reply is printed.
attempt() {
  local reply
  reply=$(post "/sendreplay.php?$2" "$3")
  printf '  %-40s %s\n' "$1:" "$reply"
  expect_start "$reply" "$4" "$1"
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
expect verify-status 1 2
frames 10
click 120 550
frames 10
expect scores-view table
replay export game.rpl
close
EOF2
# The next run: the entry is known; its replay is sent and refused again.
cat >"$WORK/second.drive" <<EOF2
frames 30
click 400 335
frames 25
expect screen high-scores
click 350 550
frames 3
expect share-status 1 3
expect verify-status 1 2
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
grep -q "\"name\": \"Hen\", \"score\": $SCORE, \"level\": $LEVEL, \"minutes\": $MINUTES, \"date\": \"[0-9-]*\", \"verified\": false, \"replay\": null" <<<"$JSON" \
  || fail "Hen's entry is not listed, unverified: $JSON"
grep -q '"POST /sendreplay.php HTTP/1.0" 422 ' "$WORK/server.err" || fail "the game's replay was not refused as proof"

run_drive second.drive

# A game from a seed the server issued.
echo "replies:"
T1=$(seed)
[ -n "$T1" ] || fail "no seed from /seed"
record "$WORK/seeded.rpl" "$T1"
SEEDED=$(query 5001 Owl "$SCORE" "$LEVEL" "$MINUTES" Relaxed)
expect_start "$(get "/sendscores.php?$SEEDED")" "[OK]" "the seeded game's entry"
attempt "at once, before its play time passed" "$SEEDED" "$WORK/seeded.rpl" "[BAD] its game has "
age_seed "$T1" 600
attempt "the seeded game, ten minutes later" "$SEEDED" "$WORK/seeded.rpl" "[OK] [VERIFIED] replay verified"
JSON=$(get /scores.json)
ID=$(sed -n 's/.*"id": \([0-9]*\), "name": "Owl".*/\1/p' <<<"$JSON")
[ -n "$ID" ] || fail "no entry of Owl in /scores.json: $JSON"
grep -q "\"name\": \"Owl\", \"score\": $SCORE, \"level\": $LEVEL, \"minutes\": $MINUTES, \"date\": \"[0-9-]*\", \"verified\": true, \"replay\": \"/replay/$ID.rpl\"" <<<"$JSON" \
  || fail "Owl's entry is not listed as verified: $JSON"
grep -q '"verification": {"promises": "A verified score is a game started from a seed this server issued' <<<"$JSON" \
  || fail "the JSON does not say what verified promises"
get "/replay/$ID.rpl" >"$WORK/download.rpl"
cmp -s "$WORK/download.rpl" "$WORK/seeded.rpl" || fail "the downloaded replay is not the one sent"
case "$(get /)" in
  *"<td>Owl</td>"*"<span class=\"verified\">verified</span> <a href=\"/replay/$ID.rpl\" download>replay</a>"*) ;;
  *) fail "the page does not mark Owl's entry verified with its replay" ;;
esac
OWL_SCORE=$SCORE OWL_LEVEL=$LEVEL OWL_MINUTES=$MINUTES

# A forged entry: a correct check value, no replay.
FORGED=$(query 4242 Forger 99990 40 30 Relaxed)
expect_start "$(get "/sendscores.php?$FORGED")" "[OK]" "the forged entry"
grep -q '"name": "Forger", "score": 99990, "level": 40, "minutes": 30, "date": "[0-9-]*", "verified": false, "replay": null' \
  <<<"$(get /scores.json)" || fail "the forged entry is not listed as unverified"
case "$(get /)" in *"<td>Forger</td>"*"</td><td></td></tr>"*) ;; *) fail "the page marks the forged entry" ;; esac

# Forgeries, each refused and changing nothing.
COPY=$(query 4243 Copycat "$OWL_SCORE" "$OWL_LEVEL" "$OWL_MINUTES" Relaxed)
expect_start "$(get "/sendscores.php?$COPY")" "[OK]" "a copy of Owl's entry under another name"
attempt "the verified replay for a copy" "$COPY" "$WORK/download.rpl" "[BAD] its seed was spent by an upload already"
record "$WORK/second.rpl" "$T1" 7
SECOND=$(query 4244 Twice "$SCORE" "$LEVEL" "$MINUTES" Relaxed)
get "/sendscores.php?$SECOND" >/dev/null
attempt "a second game of the spent seed" "$SECOND" "$WORK/second.rpl" "[BAD] its seed was spent by an upload already"
# A game of a fresh seed whose end claims another final board (its
# digest, the last byte, off by one).
T2=$(seed)
record "$WORK/fresh.rpl" "$T2"
FRESH=$(query 4245 Fox "$SCORE" "$LEVEL" "$MINUTES" Relaxed)
get "/sendscores.php?$FRESH" >/dev/null
age_seed "$T2" 600
cp "$WORK/fresh.rpl" "$WORK/tampered.rpl"
last=$(($(stat -c %s "$WORK/fresh.rpl") - 1))
byte=$(od -An -tu1 -j "$last" -N1 "$WORK/fresh.rpl" | tr -d ' ')
printf "\\$(printf '%03o' $(((byte + 1) % 256)))" | dd of="$WORK/tampered.rpl" bs=1 seek="$last" conv=notrunc status=none
cmp -s "$WORK/tampered.rpl" "$WORK/fresh.rpl" && fail "the replay was not tampered with"
cp "$WORK/fresh.rpl" "$WORK/padded.rpl"
head -c 100 /dev/zero >>"$WORK/padded.rpl"
attempt "padded past its end" "$FRESH" "$WORK/padded.rpl" "[BAD] not a replay"
attempt "an end digest off by one" "$FRESH" "$WORK/tampered.rpl" "[BAD] the replay does not play back: the replay ends with another game on the board"
attempt "the same sent again" "$FRESH" "$WORK/tampered.rpl" "[BAD] its seed was spent by an upload already"
attempt "the untampered game, its seed spent" "$FRESH" "$WORK/fresh.rpl" "[BAD] its seed was spent by an upload already"
record "$WORK/unissued.rpl" 0123456789abcdef0123456789abcdef
UNISSUED=$(query 4246 Fox "$SCORE" "$LEVEL" "$MINUTES" Relaxed)
get "/sendscores.php?$UNISSUED" >/dev/null
attempt "a seed never issued" "$UNISSUED" "$WORK/unissued.rpl" "[BAD] its seed was not issued by this server"
T3=$(seed)
record "$WORK/late.rpl" "$T3"
LATE=$(query 4247 Fox "$SCORE" "$LEVEL" "$MINUTES" Relaxed)
get "/sendscores.php?$LATE" >/dev/null
age_seed "$T3" $((49 * 3600))
attempt "an expired seed" "$LATE" "$WORK/late.rpl" "[BAD] its seed expired"
attempt "the game's own replay (its clock's seed)" "$FORGED" "$REPLAY" "[BAD] the game did not start from a seed this server issued"
head -c 100 /dev/urandom >"$WORK/noise.bin"
: >"$WORK/empty.bin"
attempt "noise" "$FORGED" "$WORK/noise.bin" "[BAD] not a replay"
attempt "no body" "$FORGED" "$WORK/empty.bin" "[BAD] no replay"
attempt "an entry the server does not hold" "$(query 4248 Nobody 1 1 0 Relaxed)" "$WORK/fresh.rpl" "[BAD] no such entry"
# Seeds: four a minute from one address (those aged above no longer count
# in this minute), then one is refused with the wait.
issued=0
for _ in 1 2 3 4 5; do
  limited=$(curl -s -i -g --max-time 10 "http://127.0.0.1:$PORT/seed" | tr -d '\r')
  grep -q '^HTTP/1.1 200 ' <<<"$limited" || break
  issued=$((issued + 1))
done
printf '  %-40s %s\n' "seed $((issued + 1)) of the minute:" "$(tail -1 <<<"$limited")"
[ "$issued" -le 4 ] || fail "more than four seeds in a minute"
grep -q '^HTTP/1.1 429 ' <<<"$limited" || fail "a fifth seed in a minute was not refused with 429"
grep -q '^Retry-After: [0-9]' <<<"$limited" || fail "the refused seed has no Retry-After"
grep -q '^\[BAD\] this address has all the seeds it may have for now' <<<"$limited" || fail "the refused seed has no reason"
JSON=$(get /scores.json)
[ "$(grep -o '"verified": true' <<<"$JSON" | wc -l)" -eq 1 ] || fail "a refusal changed what is verified: $JSON"
[ "$(python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM replays").fetchone()[0])' "$WORK/scores.db")" = 1 ] \
  || fail "a refused replay was kept"
kill -0 "$PID" 2>/dev/null || fail "the server did not stay up"
stop

# Only verified entries with --verified-only.
start "$WORK/scores.db" --verified-only
grep -q "verified entries only" "$WORK/server.out" || fail "the notice does not say verified entries only"
JSON=$(get /scores.json)
PAGE=$(get /)
grep -q '"verifiedOnly": true' <<<"$JSON" || fail "the JSON does not say verified only"
grep -q '"name": "Owl"' <<<"$JSON" || fail "Owl's verified entry is missing with --verified-only"
case "$JSON$PAGE" in *Forger*|*Copycat*|*Hen*) fail "an unverified entry is shown with --verified-only" ;; esac
case "$PAGE" in *"<td>Owl</td>"*) ;; *) fail "the page lacks Owl's entry with --verified-only" ;; esac
stop

[ "$FAILED" -eq 0 ] && echo "ok"
exit "$FAILED"
