#!/usr/bin/env bash
# Records the replay fixtures of tests/fixtures/replays again with the
# build's game, driver and simulator (after a change to the rules makes
# their games play otherwise), and writes their results.txt. The first
# version's replays in v1/ are never recorded again.
# Usage: record-fixtures.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
fixtures=$root/tests/fixtures/replays
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
drive() {  # SCRIPT NAME: runs the script, which exports NAME.rpl
  bash "$root/tests/support/drive_private.sh" "$build/yolkshaper-drive" "$build/yolkshaper" "$work/$2" "$1" \
    -- --nosound >"$work/$2.log" 2>&1 || { echo "record-fixtures: $1 failed:"; tail -3 "$work/$2.log"; exit 1; }
  cp "$work/$2/$2.rpl" "$fixtures/"
}
for script in "$fixtures"/*.drive; do drive "$script" "$(basename "$script" .drive)"; done
# The keyboard's and the pad's whole games, exported before their close.
for pair in keys_whole_game:keys_game pad_whole_game:pad_game; do
  sed "s/^close\$/replay export ${pair#*:}.rpl\nclose/" "$root/tests/e2e/${pair%%:*}.drive" >"$work/${pair%%:*}.drive"
  drive "$work/${pair%%:*}.drive" "${pair#*:}"
done
"$build/yolkshaper-sim" --record "$fixtures/easy_ten_minutes.rpl" --kind easy --seed 2 >/dev/null
"$build/yolkshaper-sim" --record "$fixtures/hard_token.rpl" --kind hard --seed 6 --minutes 5 \
  --token 5f3c9a0e7b21d4486e0f13a9c2b75d11 >/dev/null
"$build/yolkshaper-sim" --record "$fixtures/daily_relaxed.rpl" --daily 2027-01-02 --seed 3 --minutes 3 >/dev/null
(cd "$fixtures" && for r in *.rpl; do echo "$r $("$build/yolkshaper-sim" --replay "$r")"; done) >"$fixtures/results.txt"
cat "$fixtures/results.txt"
