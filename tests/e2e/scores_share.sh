#!/usr/bin/env bash
# "Share Scores" against yolkshaper-scored on loopback: a name entered in the
# game is sent, accepted and shown on the server's page; a second run of the
# game (statuses start afresh) finds it already known.
# Usage: bash scores_share.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=${1:?build folder}
SERVER="$BUILD_DIR/yolkshaper-scored"
DRIVE="$BUILD_DIR/yolkshaper-drive"
GAME="$BUILD_DIR/yolkshaper"
for program in "$SERVER" "$DRIVE" "$GAME"; do
  if [ ! -x "$program" ]; then
    echo "skip: $program is not built"
    exit 0
  fi
done
command -v curl >/dev/null || { echo "skip: curl is missing"; exit 0; }

WORK=$(mktemp -d)
OUT="$BUILD_DIR/e2e/scores_share"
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

# The server on a free port; it stops by itself after 60 s whatever happens.
"$SERVER" --port 0 --db "$WORK/scores.db" --run-for 60 >"$WORK/server.out" 2>"$WORK/server.err" &
PID=$!
PORT=
for _ in $(seq 50); do
  PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/server.out")
  [ -n "$PORT" ] && break
  sleep 0.1
done
if [ -z "$PORT" ]; then
  echo "FAIL: the server gave no notice line: $(cat "$WORK/server.out" "$WORK/server.err")"
  exit 1
fi

# The game's settings, where it reads them: <data home>/Yolkshaper/config.xml.
mkdir -p "$WORK/home/Yolkshaper"
cat >"$WORK/home/Yolkshaper/config.xml" <<EOF
<?xml version="1.0" encoding="UTF-8" ?>
<VantorXML>
	<ScoreServerHost>127.0.0.1:$PORT</ScoreServerHost>
	<ScoresPageAddress>http://127.0.0.1:$PORT/</ScoresPageAddress>
</VantorXML>
EOF

# A name the query must encode and the page must escape.
NAME='Hen & <Co> 50%'
cat >"$WORK/first.drive" <<EOF
frames 30
expect screen main-menu
# Two games: one entered with an empty name, then one with NAME.
click 400 175
frames 25
click 220 255
frames 25
expect screen play
set score rank1+3
key Escape
frames 10
click 535 470
frames 200
expect screen name-entry
key Return
frames 25
expect screen high-scores
click 120 550
frames 25
click 300 520
frames 25
expect screen play
set score rank1+7
key Escape
frames 10
click 535 470
frames 200
expect screen name-entry
type $NAME
frames 3
key Return
frames 25
expect screen high-scores
expect score-name 1 $NAME
expect share-status 1 0
# In the sharing view every row with a level is sent in the first frame;
# the others (the defaults) are never sent.
click 350 550
frames 3
expect scores-view sharing
expect share-status 1 1
expect share-status 2 1
expect score-name 2 ""
expect shared 1
expect widget-flags 5 normal
expect widget-flags 1 hidden
expect widget-flags 2 hidden
frames 10
shot shared.png
# Back to the table and sharing again sends nothing twice.
click 120 550
frames 10
expect scores-view table
click 350 550
frames 3
expect scores-view sharing
expect shared 1
close
EOF

# The same player's folder in a new run: the entry is sent again and the
# server says it has it.
cat >"$WORK/second.drive" <<EOF
frames 30
click 400 335
frames 25
expect screen high-scores
expect score-name 1 $NAME
click 350 550
frames 3
expect scores-view sharing
expect shared 3
frames 10
shot shared-again.png
close
EOF

run_drive() {
  timeout 120 "$DRIVE" --game "$GAME" --out "$OUT" --home "$WORK/home" "$WORK/$1" -- --nosound \
    || fail "the driver script $1 failed (status $?)"
}
run_drive first.drive
run_drive second.drive

PAGE=$(curl -s --max-time 5 "http://127.0.0.1:$PORT/")
case "$PAGE" in
  *"Hen &amp; &lt;Co&gt; 50%"*) ;;
  *) fail "the page does not show the shared name" ;;
esac
[ "$(grep -o 'Hen &amp; &lt;Co&gt; 50%' <<<"$PAGE" | wc -l)" -eq 1 ] || fail "the name is on the page more than once"
case "$PAGE" in *"<Co>"*) fail "the page holds the name unescaped" ;; esac

grep -q "<ScoreServerHost>127.0.0.1:$PORT</ScoreServerHost>" "$WORK/home/Yolkshaper/config.xml" \
  || fail "the game dropped the server setting from config.xml"

# With the server gone, sharing fails at once and says so.
kill -TERM "$PID"
wait "$PID"
PID=
cat >"$WORK/third.drive" <<EOF
frames 30
click 400 335
frames 25
expect screen high-scores
click 350 550
frames 3
expect scores-view sharing
expect shared 5
shot share-failed.png
close
EOF
run_drive third.drive

[ "$FAILED" -eq 0 ] && echo "ok"
exit "$FAILED"
