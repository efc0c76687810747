#!/usr/bin/env bash
# yolkshaper-scored on a database of the first schema (the scores alone, no
# schema version), of the second (verified replays, no seeds) and of the
# third (seeds, no day's tables): it keeps every entry, replay and seed,
# brings the database to version 3 in place, and shows an entry verified
# before seeds as verified no more, with the reason; a database of a newer
# version is refused with one line and left as it was.
# Usage: bash scored_upgrade.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=${1:?build folder}
SOURCE_DIR=${2:?source folder}
SERVER="$BUILD_DIR/yolkshaper-scored"
[ -x "$SERVER" ] || { echo "skip: $SERVER is not built"; exit 0; }
command -v curl >/dev/null || { echo "skip: curl is missing"; exit 0; }
python3 -c "import sqlite3" 2>/dev/null || { echo "skip: python3 has no sqlite3"; exit 0; }

WORK=$(mktemp -d)
PID=
cleanup() {
  [ -n "$PID" ] && kill -TERM "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
sql() { python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); print(c.execute(sys.argv[2]).fetchone()[0]); c.commit()' "$@"; }

# The first schema as the first server wrote it, with two entries: the
# game of relaxed_to_end.rpl (score 742, level 5, 1 minute) and one with a
# Latin-1 name.
DB="$WORK/old.db"
python3 - "$DB" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.executescript("""
CREATE TABLE IF NOT EXISTS scores ( row INTEGER PRIMARY KEY, game TEXT NOT NULL, entry_id INTEGER NOT NULL,
 name BLOB NOT NULL, score INTEGER NOT NULL, level INTEGER NOT NULL, extra INTEGER NOT NULL,
 platform TEXT NOT NULL, spare INTEGER NOT NULL, minutes INTEGER NOT NULL, mode TEXT NOT NULL, note BLOB NOT NULL,
 version TEXT NOT NULL, received INTEGER NOT NULL,
 UNIQUE (game, entry_id, name, score, level, extra, spare, minutes, mode, note, version));
CREATE INDEX IF NOT EXISTS scores_by_mode ON scores (mode, score DESC, received);
""")
row = "INSERT INTO scores (game, entry_id, name, score, level, extra, platform, spare, minutes, mode, note, version, received) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"
c.execute(row, ("Yolkshaper", 100, b"Pip", 742, 5, 2147483647, "Linux", 0, 1, "Relaxed", b"", "111", 1700000000))
c.execute(row, ("Yolkshaper", 200, b"Ren\xe9", 500, 3, 2147483647, "Windows", 0, 4, "Easy", b"", "111", 1700000100))
c.commit()
PY
[ "$(sql "$DB" 'PRAGMA user_version')" = 0 ] || fail "the old database already has a version"

start() {
  "$SERVER" --port 0 --db "$DB" --run-for 60 >"$WORK/out" 2>"$WORK/err" &
  PID=$!
  PORT=
  for _ in $(seq 50); do
    PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/out")
    [ -n "$PORT" ] && return 0
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.1
  done
  return 1
}
stop() { kill -TERM "$PID"; wait "$PID"; PID=; }

start || { echo "FAIL: the server does not start on the old database: $(cat "$WORK/err")"; exit 1; }
JSON=$(curl -s --max-time 5 "http://127.0.0.1:$PORT/scores.json")
grep -q '"id": 1, "name": "Pip", "score": 742, "level": 5, "minutes": 1, "date": "2023-11-14", "verified": false' <<<"$JSON" \
  || fail "the old entry is not listed: $JSON"
grep -q "\"name\": \"Ren$(printf '\xc3\xa9')\", \"score\": 500" <<<"$JSON" || fail "the Latin-1 name is not listed as UTF-8"
X=$(( ((100 / 7) * 131 + 5 * 1031 + 742 * 17) % 65521 ))
Q="g=Yolkshaper&s=742&n=Pip&l=5&t=2147483647&p=Linux&x=$X&i=100&x2=0&x3=1&d=Relaxed&d2=&v=111"
upload() {
  curl -s --max-time 10 -H 'Content-Type: application/octet-stream' --data-binary "@$1" \
    "http://127.0.0.1:$PORT/sendreplay.php?$Q"
}
# Its game's start clock seeded it: it is checked, and stays unverified.
reply=$(upload "$SOURCE_DIR/tests/fixtures/replays/relaxed_to_end.rpl")
case "$reply" in "[BAD] the game did not start from a seed this server issued"*) ;;
  *) fail "the old entry's replay: got '$reply'" ;; esac
stop

[ "$(sql "$DB" 'PRAGMA user_version')" = 3 ] || fail "the database was not brought to version 3"
[ "$(sql "$DB" 'SELECT MAX(version) FROM schema_version')" = 3 ] || fail "the version table does not say 3"
[ "$(sql "$DB" 'SELECT COUNT(*) FROM scores')" = 2 ] || fail "entries were lost in the upgrade"
[ "$(sql "$DB" 'SELECT COUNT(*) FROM seeds')" = 0 ] || fail "the seeds table is missing or not empty"

# A database of version 1, whose server verified the entry's replay (a
# game whose start its player could choose): brought to version 3 in
# place, the replay kept and served, the entry shown as verified no more,
# with the reason, and its replay refused as a new proof.
python3 - "$DB" "$SOURCE_DIR/tests/fixtures/replays/v1/relaxed_to_end.rpl" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.executescript("""
DROP TABLE daily; DROP TABLE seeds; DELETE FROM schema_version; INSERT INTO schema_version (version) VALUES (1);
PRAGMA user_version = 1;
""")
c.execute("INSERT INTO replays (entry, game, bytes, verified) VALUES (1, 'Relaxed-742-5-41-0', ?, 1700000200)",
          (open(sys.argv[2], "rb").read(),))
c.commit()
PY
start || fail "the server does not start on the version 1 database: $(cat "$WORK/err")"
if [ -n "$PID" ]; then
  JSON=$(curl -s --max-time 5 "http://127.0.0.1:$PORT/scores.json")
  grep -q '"name": "Pip", "score": 742, "level": 5, "minutes": 1, "date": "2023-11-14", "verified": false, "replay": null, "unverifiedReason": "verified before this server issued seeds' <<<"$JSON" \
    || fail "the entry verified before seeds is not listed as verified no more, with the reason: $JSON"
  case "$(curl -s --max-time 5 "http://127.0.0.1:$PORT/")" in
    *"<td><span class=\"earlier\">no longer verified*</span></td>"*"* No longer verified: verified before this server issued seeds"*) ;;
    *) fail "the page does not give the reason" ;;
  esac
  cmp -s <(curl -s --max-time 5 "http://127.0.0.1:$PORT/replay/1.rpl") "$SOURCE_DIR/tests/fixtures/replays/v1/relaxed_to_end.rpl" \
    || fail "the kept replay is not served"
  reply=$(upload "$SOURCE_DIR/tests/fixtures/replays/v1/relaxed_to_end.rpl")
  case "$reply" in "[BAD] the entry keeps a replay verified before this server issued seeds"*) ;;
    *) fail "the earlier replay sent again: got '$reply'" ;; esac
  stop
fi
[ "$(sql "$DB" 'PRAGMA user_version')" = 3 ] || fail "the version 1 database was not brought to version 3"
[ "$(sql "$DB" 'SELECT COUNT(*) FROM replays')" = 1 ] || fail "the earlier replay was not kept"
[ "$(sql "$DB" 'SELECT COUNT(*) FROM scores')" = 2 ] || fail "entries were lost in the second upgrade"

# Opened again: nothing to do, the replay still there.
start || fail "the server does not start on the upgraded database: $(cat "$WORK/err")"
[ -n "$PID" ] && cmp -s <(curl -s --max-time 5 "http://127.0.0.1:$PORT/replay/1.rpl") \
  "$SOURCE_DIR/tests/fixtures/replays/v1/relaxed_to_end.rpl" || fail "the kept replay is not served"
[ -n "$PID" ] && stop

# A database of version 2, with a seed issued and a day's table to come:
# brought to version 3 in place, the seed kept, the day's table served.
python3 - "$DB" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.executescript("""
DROP TABLE daily; DELETE FROM schema_version; INSERT INTO schema_version (version) VALUES (2);
PRAGMA user_version = 2;
INSERT INTO seeds (token, client, issued) VALUES ('5f3c9a0e7b21d4486e0f13a9c2b75d11', '198.51.100.7', 1700000300);
""")
c.commit()
PY
start || fail "the server does not start on the version 2 database: $(cat "$WORK/err")"
if [ -n "$PID" ]; then
  case "$(curl -s --max-time 5 "http://127.0.0.1:$PORT/daily/2026-01-01?format=json")" in
    '{"date":"2026-01-01","entries":[]}') ;;
    *) fail "the day's table is not served after the upgrade" ;;
  esac
  stop
fi
[ "$(sql "$DB" 'PRAGMA user_version')" = 3 ] || fail "the version 2 database was not brought to version 3"
[ "$(sql "$DB" 'SELECT COUNT(*) FROM daily')" = 0 ] || fail "the day's table is missing or not empty"
[ "$(sql "$DB" 'SELECT COUNT(*) FROM seeds')" = 1 ] || fail "the seed was not kept"
[ "$(sql "$DB" 'SELECT COUNT(*) FROM replays')" = 1 ] || fail "the replay was not kept in the third upgrade"
[ "$(sql "$DB" 'SELECT COUNT(*) FROM scores')" = 2 ] || fail "entries were lost in the third upgrade"

# A version this server does not know.
python3 -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("PRAGMA user_version = 4"); c.commit()' "$DB"
cp "$DB" "$WORK/before.db"
"$SERVER" --port 0 --db "$DB" --run-for 5 >/dev/null 2>"$WORK/err"
[ $? -eq 1 ] || fail "a newer database: expected exit status 1"
grep -q "yolkshaper-scored: cannot open database \"$DB\": its schema version 4 is newer than this server's (3)" "$WORK/err" \
  || fail "a newer database: no error line ($(cat "$WORK/err"))"
cmp -s "$DB" "$WORK/before.db" || fail "the newer database was changed"

[ "$FAILED" -eq 0 ] && echo "scored_upgrade: all checks passed"
exit "$FAILED"
