#!/usr/bin/env bash
# yolkshaper-scored holds at most --body-memory of request bodies at once:
# with two uploads of 1 MB under way against 2 MB, a third upload is
# answered 503 at once, before its body is read, while the page and
# submissions go on; once one of the two is gone its memory serves the
# next upload, which is read and checked. Usage: bash scored_body_memory.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=${1:?build folder}
SOURCE_DIR=${2:-.}
SERVER="$BUILD_DIR/yolkshaper-scored"
[ -x "$SERVER" ] || { echo "skip: $SERVER is not built"; exit 0; }
command -v python3 >/dev/null || { echo "skip: python3 is missing"; exit 0; }

WORK=$(mktemp -d)
PID=
cleanup() {
  [ -n "$PID" ] && kill -TERM "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

"$SERVER" --port 0 --db "$WORK/scores.db" --run-for 120 --request-timeout 60 --body-memory 2 \
  >"$WORK/out" 2>"$WORK/err" &
PID=$!
PORT=
for _ in $(seq 50); do
  PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/out")
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "FAIL: no notice line: $(cat "$WORK/out" "$WORK/err")"; exit 1; }

python3 - "$PORT" "$SOURCE_DIR/tests/fixtures/replays/relaxed_to_end.rpl" <<'EOF'
import socket, sys, time

PORT = int(sys.argv[1])
REPLAY = open(sys.argv[2], "rb").read()
failed = False

def fail(text):
    global failed
    failed = True
    print("FAIL: " + text)

# relaxed_to_end.rpl: a Relaxed game of score 742, level 5, one minute.
def query(ident, score=742, level=5, minutes=1, mode="Relaxed"):
    x = (((ident // 7) * 131 + level * 1031 + score * 17) & 0xFFFFFFFF) % 65521
    return ("g=Yolkshaper&s=%d&n=Pip&l=%d&t=2147483647&p=Linux&x=%d&i=%d&x2=0&x3=%d&d=%s&d2=&v=111"
            % (score, level, x, ident, minutes, mode))

def connect():
    s = socket.create_connection(("127.0.0.1", PORT))
    s.settimeout(5)
    return s

def read_reply(s):
    data = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    except (socket.timeout, ConnectionResetError):
        pass
    return data

def exchange(data):
    s = connect()
    s.sendall(data)
    reply = read_reply(s)
    s.close()
    return reply

def upload_head(ident, length):
    return (("POST /sendreplay.php?%s HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
             "Content-Length: %d\r\n\r\n") % (query(ident), length)).encode()

submit = lambda ident: ("GET /sendscores.php?%s HTTP/1.0\r\n\r\n" % query(ident)).encode()
if b"[OK]" not in exchange(submit(100)):
    fail("the entry was not stored")

# Two uploads of 1 MB, half sent, held open.
held = []
for ident in (201, 202):
    s = connect()
    s.sendall(upload_head(ident, 1 << 20) + b"Y" * (1 << 19))
    held.append(s)
time.sleep(0.5)

third = exchange(upload_head(100, len(REPLAY)) + REPLAY)
if not third.startswith(b"HTTP/1.1 503 "):
    fail("a third upload beyond the body memory was not answered 503: %r" % third[:200])
if b"[OK]" in third or b"[BAD]" in third:
    fail("the 503 carries a marker: %r" % third)
page = exchange(b"GET / HTTP/1.0\r\n\r\n")
if not page.startswith(b"HTTP/1.1 200 "):
    fail("the page was not served while the body memory was full: %r" % page[:200])
if b"[OK]" not in exchange(submit(101)):
    fail("a submission was not stored while the body memory was full")
for s in held:
    try:
        s.settimeout(0)
        if s.recv(1):
            fail("an upload under way was answered before its body was whole")
    except BlockingIOError:
        pass

# One of the two goes: its memory serves the next upload.
held[0].close()
time.sleep(0.5)
# Its replay is read and checked then (its start clock seeded it, so it
# stays unverified), not refused for memory.
again = exchange(upload_head(100, len(REPLAY)) + REPLAY)
if b"[BAD] the game did not start from a seed this server issued" not in again:
    fail("the upload after memory came free was not checked: %r" % again[-200:])
held[1].close()
sys.exit(1 if failed else 0)
EOF
STATUS=$?
[ "$STATUS" = 0 ] && echo "scored_body_memory: all checks passed"
exit "$STATUS"
