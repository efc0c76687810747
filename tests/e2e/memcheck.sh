#!/usr/bin/env bash
# One whole session of the game under valgrind's memcheck: menus, the
# options, an Easy game with drags, turns and an undo, saved from the game
# menu, the high-score table, the saved game continued and quit, Exit. The
# driver's stepped clock seeds the game, so every run plays the same game.
# Passes when neither the driver nor the game's process (its forked child)
# reads or writes memory it must not, uses an undefined value in a decision,
# or definitely leaks a block.
# Usage: memcheck.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
name=memcheck
command -v valgrind >/dev/null || { echo "$name: valgrind is not installed (scripts/setup.sh installs it)"; exit 1; }
[ -x "$build/yolkshaper-drive" ] || { echo "$name: $build/yolkshaper-drive is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private copy of the program and its art: the game writes its saved
# game's pairing value into data/, where tests running at the same time
# must not overwrite it.
mkdir -p "$work/game/data" || exit 1
cp "$build/yolkshaper" "$work/game/" || exit 1
for f in "$build"/data/*; do
  [ "$(basename "$f")" = icons.vxp ] || cp "$f" "$work/game/data/" || exit 1
done

cat >"$work/session.drive" <<'SCRIPT'
# Main menu, then the options: one value changed, "Back".
frames 30
expect screen main-menu
click 400 420
frames 25
expect screen options
click 400 212
frames 5
click 400 502
frames 25
expect screen main-menu
# Play Game, Easy Game; the first click on the board dismisses the how-to panel.
click 400 177
frames 25
expect screen game-choice
click 220 266
frames 30
expect screen play
click 400 300
frames 30
# Drags from the three nests over a spread of cells, turning the formation
# in hand now and then with the right button and the wheel.
drag 125 310 752 158
frames 6
drag 145 410 280 158
frames 6
drag 275 495 752 382
press right
release right
wheel up
frames 6
drag 125 310 280 382
frames 6
drag 145 410 516 158
frames 6
drag 275 495 516 382
frames 6
drag 125 310 516 270
frames 6
drag 145 410 752 270
press right
release right
wheel up
frames 6
drag 275 495 280 270
frames 6
drag 125 310 634 158
frames 6
drag 145 410 398 382
frames 6
drag 275 495 398 158
frames 6
drag 125 310 634 382
press right
release right
wheel up
frames 6
drag 145 410 634 270
frames 6
drag 275 495 398 270
frames 6
drag 125 310 752 158
frames 6
drag 145 410 280 158
frames 6
drag 275 495 752 382
press right
release right
wheel up
frames 6
drag 125 310 280 382
frames 6
drag 145 410 516 158
frames 6
drag 275 495 516 382
frames 6
drag 125 310 516 270
frames 6
drag 145 410 752 270
press right
release right
wheel up
frames 6
drag 275 495 280 270
frames 6
drag 125 310 634 158
frames 6
drag 145 410 398 382
frames 6
drag 275 495 398 158
frames 6
drag 125 310 634 382
press right
release right
wheel up
frames 6
drag 145 410 634 270
frames 6
drag 275 495 398 270
frames 6
# Undo the last placement; save from the game menu; five seconds later the
# game-over choice: End.
key Backspace
frames 20
shot played.png
key Escape
frames 25
expect screen game-menu
click 535 212
frames 20
frames 180
shot saved.png
expect screen name-entry
click 500 532
frames 30
expect screen main-menu
# The high-score table from the main menu, and back.
click 400 339
frames 30
expect screen high-scores
shot scores.png
click 120 556
frames 30
expect screen main-menu
# Continue the saved game, a few drags, quit from the game menu, End, Exit.
click 400 177
frames 25
expect screen game-choice
click 400 206
frames 30
expect screen play
click 400 300
frames 30
drag 125 310 752 158
frames 6
drag 145 410 280 158
frames 6
drag 275 495 752 382
frames 6
drag 125 310 280 382
frames 6
drag 145 410 516 158
frames 6
drag 275 495 516 382
frames 6
shot continued.png
key Escape
frames 25
expect screen game-menu
click 535 484
frames 200
shot quit.png
expect screen name-entry
click 500 532
frames 30
expect screen main-menu
click 400 502
SCRIPT

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy valgrind -q --tool=memcheck --error-exitcode=99 \
  --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite --num-callers=30 \
  --log-file="$work/valgrind.%p.log" \
  "$build/yolkshaper-drive" --game "$work/game/yolkshaper" --out "$work/out" "$work/session.drive"
status=$?

logs=("$work"/valgrind.*.log)
reports=$(cat "${logs[@]}" 2>/dev/null)
if [ "$status" -ne 0 ] || [ -n "$reports" ]; then
  echo "$name: the session under memcheck ended with status $status (99: memcheck found errors)"
  [ -n "$reports" ] && echo "$reports"
  exit 1
fi
user="$work/out/home/Yolkshaper"
for f in config.xml scores.vhs; do
  [ -s "$user/$f" ] || { echo "$name: the session wrote no $f"; exit 1; }
done
echo "$name: no invalid access and no definite leak in the driver and the game (${#logs[@]} processes)"
exit 0
