#!/usr/bin/env bash
# A saved game outlives a damaged "config.xml": the game keeps the damaged
# file beside the new one as config.xml.damaged, says so in one line, and
# still offers the saved game, whose sealed file and pairing side file
# agree. A "scores.vhs" that is a FIFO is kept aside the same way.
set -u
build=$1
name=play_save_damaged_settings
drive=$build/yolkshaper-drive
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$name: $*" >&2; exit 1; }
[ -x "$drive" ] || fail "no driver at $drive"
mkdir -p "$work/home" "$work/game"
# A copy of the game with its own data folder: the pairing side file
# data/icons.vxp is the installation's.
cp "$build/yolkshaper" "$work/game/" && cp -r "$build/data" "$work/game/" || fail "the game cannot be copied"
game=$work/game/yolkshaper
user=$work/home/Yolkshaper

run() {  # run NAME: the script on standard input; the game's standard error in NAME.err
  cat >"$work/$1.drive"
  "$drive" --game "$game" --out "$work/out-$1" --home "$work/home" "$work/$1.drive" -- --nosound \
    2>"$work/$1.err" || { cat "$work/$1.err" >&2; fail "run $1 failed"; }
}

run save <<'SCRIPT'
frames 30
click 400 175
frames 25
click 220 335
frames 25
click 780 580
play moves 3
key Escape
frames 10
click 535 211
frames 5
expect game-over Exit Game|(Game Saved)
close
SCRIPT
grep -q "<CValue>" "$user/config.xml" || fail "the save left no pairing value in config.xml"

# Cut short in the middle, as a crash or a full disk might leave it.
size=$(stat -c %s "$user/config.xml")
cp "$user/config.xml" "$work/whole.xml"
truncate -s $((size / 2)) "$user/config.xml"
cp "$user/config.xml" "$work/cut.xml"
rm "$user/scores.vhs" && mkfifo "$user/scores.vhs"

run continue <<'SCRIPT'
frames 30
click 400 175
frames 25
expect screen game-choice
expect widget 4 Continue Saved Game
click 400 205
frames 25
expect screen play
expect game over 0
expect game kind 2
close
SCRIPT
cmp -s "$user/config.xml.damaged" "$work/cut.xml" || fail "the damaged config.xml was not kept as it was"
[ "$(grep -c "config.xml is damaged; it is kept as $user/config.xml.damaged" "$work/continue.err")" -eq 1 ] ||
  fail "the damaged config.xml is not told in one line: $(cat "$work/continue.err")"
[ -p "$user/scores.vhs.damaged" ] || fail "the FIFO in place of scores.vhs was not kept aside"
grep -q "scores.vhs could not be read; it is kept as $user/scores.vhs.damaged" "$work/continue.err" ||
  fail "the FIFO in place of scores.vhs is not told: $(cat "$work/continue.err")"
[ -f "$user/scores.vhs" ] || fail "no new scores.vhs"
grep -q "<CValue>" "$user/config.xml" || fail "the new config.xml has no pairing value"
echo "$name: the saved game outlives a damaged config.xml, and both damaged files are kept"
