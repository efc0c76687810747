#!/usr/bin/env bash
# Saving and continuing across runs of the program, all with one per-user
# folder: a game saved from the game menu is continued with the same board
# and the formation still in hand; a game closed during play is saved by the
# exit and continued with the same board; a quit game cannot be continued.
set -u
build=$1
drive=$build/yolkshaper-drive
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "play_save: $*" >&2; exit 1; }
[ -x "$drive" ] || fail "no driver at $drive"
mkdir -p "$work/home" "$work/game"
# A copy of the game with its own data folder: every placement rewrites the
# pairing side file data/icons.vxp, so runs of other scripts in the build's
# folder at the same time would make this save foreign.
cp "$build/yolkshaper" "$work/game/" && cp -r "$build/data" "$work/game/" || fail "the game cannot be copied"
game=$work/game/yolkshaper

run() {  # run NAME: the script on standard input, the shared per-user folder
  cat >"$work/$1.drive"
  "$drive" --game "$game" --out "$work/out-$1" --home "$work/home" "$work/$1.drive" -- --nosound ||
    fail "run $1 failed"
}

# 1. A Medium game, a few moves, a formation in hand, saved from the menu.
run save <<'SCRIPT'
frames 30
click 400 175
frames 25
click 220 335
frames 25
expect screen play
click 780 580
play moves 4
frames 100
play pick
release left
key Escape
frames 10
expect screen game-menu
board save saved.txt
click 535 211
frames 5
expect screen play
expect game-over Exit Game|(Game Saved)
expect game mode 1
close
SCRIPT

# 2. Continue it: the same game, still in hand; play on and close the window.
run continue <<'SCRIPT'
frames 30
click 400 175
frames 25
expect screen game-choice
click 400 205
frames 25
expect screen play
expect game over 0
expect game hand 1
expect board saved.txt
click 780 580
play drop
play moves 3
frames 100
board save closed.txt
close
SCRIPT

# 3. The exit saved it: continue again, then quit from the game menu.
run reopen <<'SCRIPT'
frames 30
click 400 175
frames 25
click 400 205
frames 25
expect screen play
expect board closed.txt
key Escape
frames 10
click 535 483
frames 5
expect game-over Game Over|(Player Quit)
close
SCRIPT

# 4. Nothing to continue: the top button is gone and Easy is back in place.
run quit <<'SCRIPT'
frames 30
click 400 175
frames 25
click 400 205
frames 25
expect screen game-choice
click 220 265
frames 25
expect screen play
expect game placed 0
close
SCRIPT
