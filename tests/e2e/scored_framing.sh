#!/usr/bin/env bash
# yolkshaper-scored and the framing of requests: a request whose body's
# end two readers could see differently (two Content-Lengths, a length
# beside chunked, unknown transfer codings), a missing or doubled Host, a
# NUL in a header, and lengths the HTTP library itself misanswers are
# refused at once with one well-formed reply and the connection closed; a
# submission hidden in such a body is never stored. Every reply, refused
# or served, is one status line, one header block and exactly the body its
# Content-Length announces. Usage: bash scored_framing.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=${1:?build folder}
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

# A deadline far above the wait of each exchange below: a request left
# waiting for a body it cannot find would show as no answer.
"$SERVER" --port 0 --db "$WORK/scores.db" --run-for 120 --request-timeout 60 >"$WORK/out" 2>"$WORK/err" &
PID=$!
PORT=
for _ in $(seq 50); do
  PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/out")
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "FAIL: no notice line: $(cat "$WORK/out" "$WORK/err")"; exit 1; }

python3 - "$PORT" <<'EOF'
import socket, sys, time

PORT = int(sys.argv[1])
failed = False

def fail(text):
    global failed
    failed = True
    print("FAIL: " + text)

def exchange(data, wait=5.0):
    """Sends data, reads until the server closes: (bytes, closed in time)."""
    s = socket.create_connection(("127.0.0.1", PORT))
    s.settimeout(wait)
    s.sendall(data)
    reply, closed, end = b"", False, time.monotonic() + wait
    try:
        while time.monotonic() < end:
            chunk = s.recv(65536)
            if not chunk:
                closed = True
                break
            reply += chunk
    except socket.timeout:
        pass
    except ConnectionResetError:
        closed = True
    s.close()
    return reply, closed

def parse(reply):
    """(status, headers as (name, value) pairs, body) of exactly one
    well-formed reply, or a string saying what is wrong."""
    head, sep, body = reply.partition(b"\r\n\r\n")
    if not sep:
        return "no end of the header block"
    lines = head.split(b"\r\n")
    status = lines[0].split(b" ", 2)
    if len(status) < 3 or status[0] != b"HTTP/1.1" or not status[1].isdigit():
        return "a bad status line %r" % lines[0]
    headers = []
    for line in lines[1:]:
        name, colon, value = line.partition(b":")
        if not colon or not name or name != name.strip():
            return "a bad header line %r" % line
        headers.append((name.lower(), value.strip()))
    lengths = [v for n, v in headers if n == b"content-length"]
    if len(lengths) != 1:
        return "%d Content-Length fields" % len(lengths)
    if int(lengths[0]) != len(body):
        return "a body of %d bytes after a Content-Length of %s" % (len(body), lengths[0].decode())
    if body.startswith(b"HTTP/"):
        return "a second reply in the body"
    return int(status[1]), headers, body

def check(name, data, status, start=b""):
    reply, closed = exchange(data)
    parsed = parse(reply)
    if isinstance(parsed, str):
        fail("%s: %s: %r" % (name, parsed, reply[:300]))
        return None
    got, headers, body = parsed
    if got != status:
        fail("%s: status %d, expected %d: %r" % (name, got, status, body[:200]))
    if not body.startswith(start):
        fail("%s: the body %r does not start with %r" % (name, body[:100], start))
    if not closed:
        fail("%s: the connection was left open after the reply" % name)
    if (b"connection", b"close") not in headers:
        fail("%s: no Connection: close" % name)
    return body

def query(ident, name, score):
    level, minutes = 3, 7
    extra = 2147483647
    x = (((ident // 7) * 131 + level * 1031 + score * 17) & 0xFFFFFFFF) % 65521
    return ("g=Yolkshaper&s=%d&n=%s&l=%d&t=%d&p=Linux&x=%d&i=%d&x2=0&x3=%d&d=Easy&d2=&v=111"
            % (score, name, level, extra, x, ident, minutes))

def submission(q, version=b"HTTP/1.0"):
    return b"GET /sendscores.php?" + q.encode() + b" " + version + b"\r\nHost: 127.0.0.1\r\n\r\n"

# --- requests refused for their framing --------------------------------------
POST = b"POST /sendreplay.php?" + query(11, "Hen", 100).encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n"
cases = [
    ("two different Content-Lengths", POST + b"Content-Length: 0\r\nContent-Length: 30\r\n\r\n" + b"x" * 30, 400),
    ("Content-Length beside chunked", POST + b"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400),
    ("Transfer-Encoding: identity", POST + b"Transfer-Encoding: identity\r\n\r\nabc", 400),
    ("Transfer-Encoding: gzip, chunked", POST + b"Transfer-Encoding: gzip, chunked\r\n\r\n3\r\nabc\r\n", 501),
    ("chunked on HTTP/1.0", POST.replace(b"HTTP/1.1", b"HTTP/1.0") + b"Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400),
    ("HTTP/1.1 without a Host", b"GET /health HTTP/1.1\r\n\r\n", 400),
    ("two Hosts", b"GET /health HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400),
    ("a NUL in a header value", b"GET /health HTTP/1.1\r\nHost: a\r\nX-Note: a\x00b\r\n\r\n", 400),
    ("a space before a colon", POST + b"Transfer-Encoding : chunked\r\n\r\n0\r\n\r\n", 400),
    ("a negative Content-Length", POST + b"Content-Length: -1\r\n\r\n", 400),
    ("a Content-Length of 23 digits", POST + b"Content-Length: 12345678901234567890123\r\n\r\n", 413),
    ("a malformed request line", b"GARBAGE\r\n\r\n", 400),
    ("bare line feeds", b"GET /health HTTP/1.0\nHost: a\n\n", 400),
    ("a head over 32 KB", b"GET / HTTP/1.1\r\nHost: a\r\nX-Pad: " + b"a" * 40000 + b"\r\n\r\n", 431),
]
for name, data, status in cases:
    check(name, data, status)

# --- a submission hidden in a body is never stored -----------------------------
for ident, name, framing in [
        (12, "after two Content-Lengths", b"Content-Length: 0\r\nContent-Length: %d\r\n\r\n"),
        (13, "after a length beside chunked", b"Transfer-Encoding: chunked\r\nContent-Length: %d\r\n\r\n0\r\n\r\n")]:
    hidden = submission(query(ident, "Smuggler", 4321))
    head = b"GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n" + framing.replace(b"%d", str(len(hidden)).encode())
    reply, closed = exchange(head + hidden)
    if b"[OK]" in reply or b"[BAD_GOT]" in reply:
        fail("the submission hidden %s was answered: %r" % (name, reply))
    if reply.count(b"HTTP/1.1 ") != 1:
        fail("the request with a submission hidden %s got %d replies" % (name, reply.count(b"HTTP/1.1 ")))
for ident in (12, 13):
    body = check("the hidden submission %d sent openly" % ident, submission(query(ident, "Smuggler", 4321)), 200)
    if body is not None and not body.startswith(b"[OK]"):
        fail("the submission hidden in a body was stored: %r" % body)

# --- served requests are well-formed too ------------------------------------------
check("a submission as the game sends it", submission(query(14, "Hen", 200)), 200, b"[OK]")
check("the same again", submission(query(14, "Hen", 200)), 200, b"[BAD_GOT]")
check("the same over HTTP/1.1, kept alive by the client",
      submission(query(14, "Hen", 200), b"HTTP/1.1").replace(b"\r\n\r\n", b"\r\nConnection: keep-alive\r\n\r\n"),
      200, b"[BAD_GOT]")
check("the page", b"GET / HTTP/1.1\r\nHost: a\r\n\r\n", 200, b"<!DOCTYPE html>")
check("an unknown path", b"GET /nothing HTTP/1.0\r\n\r\n", 404)
check("a body announced over 1 MB", POST + b"Content-Length: 1048577\r\n\r\n", 413, b"[BAD]")
check("a chunked upload", POST + b"Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 409, b"[BAD]")
check("a chunked upload with a broken chunk", POST + b"Transfer-Encoding: chunked\r\n\r\nzz\r\n", 400)

sys.exit(1 if failed else 0)
EOF
STATUS=$?
grep -q '"GET /health HTTP/1.1" 400 ' "$WORK/err" || { echo "FAIL: refused requests are not logged"; STATUS=1; }
[ "$STATUS" = 0 ] && echo "scored_framing: all checks passed"
exit "$STATUS"
