#!/usr/bin/env bash
# yolkshaper-scored on a full disk: once the file system of its SQLite
# database is full, submissions are answered 503 and so is GET /health, so
# a load balancer or monitor sees that this server cannot store; once
# there is room again, both recover by themselves. The database lies on a
# small tmpfs mounted in a mount namespace of this test's own; where no
# such namespace can be made, the test is skipped.
# Usage: bash scored_full_disk.sh BUILD_DIR SOURCE_DIR
set -u
BUILD_DIR=$(cd "${1:?build folder}" && pwd)
SERVER="$BUILD_DIR/yolkshaper-scored"
[ -x "$SERVER" ] || { echo "skip: $SERVER is not built"; exit 0; }
command -v curl >/dev/null || { echo "skip: curl is missing"; exit 0; }

if [ "${YS_FULL_DISK_NAMESPACE:-}" != 1 ]; then
  if ! unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs /tmp' 2>/dev/null; then
    echo "skip: no mount namespace can be made here"
    exit 0
  fi
  exec unshare -rm env YS_FULL_DISK_NAMESPACE=1 bash "$0" "$BUILD_DIR" "${2:-}"
fi

WORK=$(mktemp -d)
PID=
cleanup() {
  [ -n "$PID" ] && kill -TERM "$PID" 2>/dev/null && wait "$PID" 2>/dev/null
  umount "$WORK/disk" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir "$WORK/disk"
mount -t tmpfs -o size=8m tmpfs "$WORK/disk" || { echo "FAIL: the tmpfs does not mount"; exit 1; }

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: got '$1', expected '$2'"; }

"$SERVER" --port 0 --db "$WORK/disk/scores.db" --run-for 120 >"$WORK/out" 2>"$WORK/err" &
PID=$!
PORT=
for _ in $(seq 50); do
  PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/out")
  [ -n "$PORT" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "FAIL: no notice line: $(cat "$WORK/out" "$WORK/err")"; exit 1; }

status() { curl -s -o /dev/null -w '%{http_code}' --max-time 10 "http://127.0.0.1:$PORT$1"; }
# submit N: the status of a fresh, honest submission number N.
submit() {
  local id=$(( $1 % 32000 + 1 )) score=$(( $1 + 100 )) level=3 x
  x=$(( (((id / 7) * 131 + level * 1031 + score * 17) & 0xFFFFFFFF) % 65521 ))
  status "/sendscores.php?g=Yolkshaper&s=$score&n=Disk$1&l=$level&t=2147483647&p=Linux&x=$x&i=$id&x2=0&x3=7&d=Easy&d2=&v=111"
}

expect_eq "$(status /health)" 200 "health with room"
expect_eq "$(submit 1)" 200 "a submission with room"

# The disk fills up. The log may still take a few entries in the space a
# checkpoint freed; entries that need more are refused.
dd if=/dev/zero of="$WORK/disk/filler" bs=64k 2>/dev/null
refused=0
for n in $(seq 2 400); do
  [ "$(submit "$n")" = 503 ] && { refused=1; break; }
done
[ "$refused" = 1 ] || fail "no submission was refused on the full disk"
expect_eq "$(status /health)" 503 "health on the full disk"
expect_eq "$(status /)" 200 "the page on the full disk"

rm -f "$WORK/disk/filler"
expect_eq "$(status /health)" 200 "health with room again"
expect_eq "$(submit 1000)" 200 "a submission with room again"

[ "$FAILED" = 0 ] && echo "scored_full_disk: all checks passed"
exit "$FAILED"
