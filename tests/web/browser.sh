#!/usr/bin/env bash
# The browser game in a real browser: two score servers of their own on free
# loopback ports, one serving the shipped page (WEB_BUILD/play) at /play/,
# the other the tests' copy of the game with its probe (WEB_BUILD/probe,
# with two bad replays beside it), and Debian's Chromium headless driven by
# puppeteer-core (tests/web/browser_test.js). The native game's pictures of
# tests/web/pictures.drive come from yolkshaper-drive first.
# Usage: browser.sh BUILD SOURCE [WEB_BUILD]
set -u
build=$1 source=$2 web=${3:-$source/build-web}
here=$source/tests/web
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "browser: $*"; exit 1; }

[ -f "$web/play/yolkshaper.wasm" ] && [ -f "$web/probe/yolkshaper.wasm" ] || fail "no browser build in $web (make web)"
command -v chromium >/dev/null || [ -x "${CHROMIUM:-/usr/bin/chromium}" ] || fail "no chromium (Debian package chromium)"
# puppeteer-core as the lock file names it; it never downloads a browser.
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts >"$work/npm.log" 2>&1) ||
    { cat "$work/npm.log"; fail "npm ci failed"; }
fi

# The native pictures.
"$build/yolkshaper-drive" --game "$build/yolkshaper" --out "$work/native" "$here/pictures.drive" -- --nosound \
  >"$work/drive.log" 2>&1 || { cat "$work/drive.log"; fail "the driver did not play pictures.drive"; }

# The probe's folder, with a damaged replay (cut short) and one of another
# version (its version byte, the fifth, changed) from a committed fixture.
mkdir -p "$work/probe/bad"
cp -rp "$web/probe/." "$work/probe/"
fixture=$source/tests/fixtures/replays/relaxed_to_end.rpl
head -c 200 "$fixture" >"$work/probe/bad/damaged.rpl"
{ head -c 4 "$fixture"; printf '\x7f'; tail -c +6 "$fixture"; } >"$work/probe/bad/other-version.rpl"

# start NAME FOLDER: a server on a free port; its origin in the variable NAME.
start() {
  "$build/yolkshaper-scored" --listen 127.0.0.1 --port 0 --db "$work/$1.db" --play "$2" --run-for 1200 \
    >"$work/$1.out" 2>"$work/$1.log" &
  pids+=($!)
  local port=""
  for _ in $(seq 100); do
    port=$(sed -nE 's|.*listening on http://127\.0\.0\.1:([0-9]+)/.*|\1|p' "$work/$1.out")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$work/$1.log"; fail "the score server did not start"; }
  printf -v "$1" 'http://127.0.0.1:%s' "$port"
}
start shipped "$web/play"
start probed "$work/probe"

# A verified entry on the probe's server, for the scores page's Watch link:
# a Relaxed game the simulator's bot records from a seed the server issued,
# shared, its seed's issue moved back ten minutes in the server's database
# (as if it had been played at a person's pace), and its replay sent.
token=$(curl -s --max-time 10 "$probed/seed" | sed -n 's/^\[SEED\] \([0-9a-f]\{32\}\) [0-9]*$/\1/p')
[ -n "$token" ] || fail "no seed from the score server"
"$build/yolkshaper-sim" --record "$work/seeded.rpl" --kind relaxed --minutes 2 --token "$token" --seed 1 >/dev/null ||
  fail "the simulator did not record a seeded game"
read -r _ _ _ _ score _ level _ _ _ minutes _ _ < <("$build/yolkshaper-sim" --replay "$work/seeded.rpl")
# The check value, in the game's unsigned 32-bit arithmetic (entry 5001).
check=$(( ((5001 / 7) * 131 + level * 1031 + score * 17) % 4294967296 % 65521 ))
query="g=Yolkshaper&s=$score&n=Owl&l=$level&t=2147483647&p=Linux&x=$check&i=5001&x2=0&x3=$minutes&d=Relaxed&d2=&v=111"
curl -s --max-time 10 "$probed/sendscores.php?$query" | grep -q '^\[OK\]' || fail "the seeded game's entry was refused"
python3 -c 'import sqlite3, sys
c = sqlite3.connect(sys.argv[1], timeout=10)
c.execute("UPDATE seeds SET issued = issued - 600 WHERE token = ?", (sys.argv[2],))
c.commit()' "$work/probed.db" "$token" || fail "the seed could not be aged"
curl -s --max-time 30 -H 'Content-Type: application/octet-stream' --data-binary "@$work/seeded.rpl" \
  "$probed/sendreplay.php?$query" | grep -q 'VERIFIED' || fail "the seeded game's replay was not verified"

out=${YS_WEB_SHOTS:-$work/shots}
mkdir -p "$out"
node "$here/browser_test.js" "$shipped" "$probed" "$work/native" "$here/pictures.drive" "$out"
status=$?
if [ "${YS_WEB_TRACE:-}" = 1 ]; then
  for name in shipped probed; do echo "== $name server"; cat "$work/$name.out" "$work/$name.log"; done
fi
exit $status
