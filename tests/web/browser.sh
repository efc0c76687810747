#!/usr/bin/env bash
# The browser game in a real browser: a score server of its own on a free
# loopback port serving WEB_BUILD/play at /play/, Debian's Chromium headless
# driven by puppeteer-core (tests/web/browser_test.js).
# Usage: browser.sh BUILD SOURCE [WEB_BUILD]
set -u
build=$1 source=$2 web=${3:-$source/build-web}
here=$source/tests/web
work=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "browser: $*"; exit 1; }

[ -f "$web/play/yolkshaper.wasm" ] || fail "no browser build in $web (make web)"
command -v chromium >/dev/null || [ -x "${CHROMIUM:-/usr/bin/chromium}" ] || fail "no chromium (Debian package chromium)"
# puppeteer-core as the lock file names it; it never downloads a browser.
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts >"$work/npm.log" 2>&1) ||
    { cat "$work/npm.log"; fail "npm ci failed"; }
fi

"$build/yolkshaper-scored" --listen 127.0.0.1 --port 0 --db "$work/scores.db" --play "$web/play" \
  >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -nE 's|.*listening on http://127\.0\.0\.1:([0-9]+)/.*|\1|p' "$work/server.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/server.log"; fail "the score server did not start"; }

out=${YS_WEB_SHOTS:-$work/shots}
mkdir -p "$out"
node "$here/browser_test.js" "http://127.0.0.1:$port" "$out"
