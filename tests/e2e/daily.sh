#!/usr/bin/env bash
# The day's game end to end, each run with its own per-user folder and a
# copy of the game (saving pairs a game with its data folder, which other
# tests running beside this one rewrite):
#   1. several days of the game's clock from the main menu through the daily
#      screen: counted and practice games, the copy line, streaks, a saved
#      daily game continued the next day, the way there by keys and pad;
#   2. two players (two user folders, one with a game of another kind
#      before its day's game) get the same formations on the same day and,
#      placing alike, end on the same board; the next day's game is
#      another (that the formations come alike whatever the players do is
#      the rules' test: tests/unit/game/rules/supply_test.cpp);
#   3. the record survives the next run, a damaged record is kept beside a
#      new one, and vantor-data daily prints the file.
set -u
build=$1
drive=$build/yolkshaper-drive
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "daily: $*" >&2; exit 1; }
[ -x "$drive" ] || fail "no driver at $drive"
mkdir -p "$work/game"
cp "$build/yolkshaper" "$work/game/" && cp -r "$build/data" "$work/game/" || fail "the game cannot be copied"
game=$work/game/yolkshaper

run() {  # run NAME HOME: the script on standard input
  cat >"$work/$1.drive"
  mkdir -p "$2"
  "$drive" --game "$game" --out "$work/out-$1" --home "$2" "$work/$1.drive" -- --nosound 2>"$work/$1.err" ||
    { cat "$work/$1.err" >&2; fail "run $1 failed"; }
}

# 1. Several days.
run days "$work/home-days" <<'SCRIPT'
# The day's game over several days of the game's clock, from the main menu
# through the daily screen: the first game of a day counts, later ones are
# practice; the copy line; streaks over a leap day and a month's end, a
# missed day, a clock set back; Restart gives the day's game again; a daily
# game saved one day and continued the next counts for its own day; the
# way there by mouse, keys and pad.
frames 20
set date 2028-02-28
click 400 175
frames 25
expect screen game-choice
expect widget 6 Daily 2028-02-28
click 580 325
frames 25
expect screen daily
expect widget 0 Play
expect widget 1 Copy
expect widget-flags 1 disabled
expect daily score none
expect daily streak 0
expect daily best 0
click 215 450
frames 25
expect screen play
expect game kind 4
# The instructions go; the day's game is as it started after a Restart.
click 400 300
frames 2
board remember
play moves 3
key Escape
frames 5
click 535 400
frames 25
expect screen play
expect game kind 4
expect board same
play moves 3
set score 1950
key Escape
frames 5
click 535 470
frames 170
expect screen daily
expect daily note Counted as today's try
expect daily score 1950
expect daily streak 1
expect daily best 1
expect widget 0 Practice
expect widget-flags 1 normal
click 400 450
frames 2
expect clipboard Yolkshaper Daily 2028-02-28: 1,950 points, level 1, 3 placements
expect daily note Copied to the clipboard.
expect file daily.dat

# A practice game: not counted, not copied.
click 215 450
frames 25
expect screen play
play moves 2
set score 5000
key Escape
frames 5
click 535 470
frames 170
expect screen daily
expect daily note Practice: 5,000 points
expect daily score 1950
expect daily practice 1
click 400 450
frames 2
expect clipboard Yolkshaper Daily 2028-02-28: 1,950 points, level 1, 3 placements

# The leap day, by keys: back to the game choice, whose focus comes back
# on the daily choice, and into the day's game.
set date 2028-02-29
key Escape
frames 25
expect screen game-choice
expect widget 6 Daily 2028-02-29
expect focus none
key Down
expect focus 6
key Return
frames 25
expect screen daily
expect widget 0 Play
expect daily streak 1
expect focus 0
key Return
frames 25
expect screen play
play keys 2
set score 2400
key Escape
frames 5
click 535 470
frames 170
expect screen daily
expect daily score 2400
expect daily streak 2
expect daily best 2

# 1 March, by a pad.
set date 2028-03-01
pad connect
pad button b
frames 25
expect screen game-choice
pad button dpdown
expect focus 6
pad button a
frames 25
expect screen daily
expect focus 0
pad button a
frames 25
expect screen play
play pad 2
set score 900
pad button start
frames 5
click 535 470
frames 170
expect screen daily
expect daily score 900
expect daily streak 3
expect daily best 3

# 3 March, after a missed day: the streak is gone until today is played.
# The day's game is saved and continued the next day: it counts for the
# 3rd, whose formations it has.
set date 2028-03-03
click 400 520
frames 25
click 580 325
frames 25
expect screen daily
expect daily streak 0
expect daily best 3
click 215 450
frames 25
play moves 2
key Escape
frames 5
click 535 198
frames 170
expect screen daily
expect widget 0 Continue
expect daily score none
set date 2028-03-04
click 400 520
frames 25
expect screen game-choice
expect widget 6 Daily 2028-03-04
click 400 195
frames 25
expect screen play
expect game kind 4
set score 777
key Escape
frames 5
click 535 470
frames 170
expect screen daily
expect daily note Counted for 2028-03-03
expect daily score none
expect daily streak 1
expect daily best 3
expect widget 0 Play

# The clock set back: the game plays the day it shows, counted already.
set date 2028-02-29
click 400 520
frames 25
expect widget 6 Daily 2028-02-29
click 580 325
frames 25
expect screen daily
expect widget 0 Practice
expect daily score 2400
expect daily streak 2
close
SCRIPT

# 2. Two players, one day.
run first "$work/home-a" <<'SCRIPT'
frames 20
click 400 175
frames 25
click 220 255
frames 25
expect screen play
click 400 300
play moves 4
set score 0
key Escape
frames 5
click 535 470
frames 170
expect screen name-entry
click 500 520
frames 25
expect screen main-menu
click 400 175
frames 25
click 580 325
frames 25
expect screen daily
click 215 450
frames 25
expect screen play
play moves 6
board save day.txt
SCRIPT
[ -f "$work/home-a/Yolkshaper/day.txt" ] || fail "the first player's board was not saved"
mkdir -p "$work/home-b/Yolkshaper"
cp "$work/home-a/Yolkshaper/day.txt" "$work/home-b/Yolkshaper/" || fail "the board cannot be copied"
cp "$work/home-b/Yolkshaper/day.txt" "$work/next-day.txt"
run second "$work/home-b" <<'SCRIPT'
frames 20
click 400 175
frames 25
click 580 325
frames 25
expect screen daily
click 215 450
frames 25
click 400 300
play moves 6
expect board day.txt
SCRIPT
# The day after, the same play ends elsewhere.
mkdir -p "$work/home-c/Yolkshaper"
cp "$work/next-day.txt" "$work/home-c/Yolkshaper/day.txt"
cat >"$work/third.drive" <<'SCRIPT'
frames 20
set date 2027-01-03
click 400 175
frames 25
click 580 325
frames 25
click 215 450
frames 25
click 400 300
play moves 6
expect board day.txt
SCRIPT
if "$drive" --game "$game" --out "$work/out-third" --home "$work/home-c" "$work/third.drive" -- --nosound \
    2>"$work/third.err"; then
  fail "the next day's game played like this day's"
fi
grep -q "third.drive:11:" "$work/third.err" || { cat "$work/third.err" >&2; fail "the next day's run failed elsewhere"; }

# 3. The record across runs, a damaged file, the data tool.
record=$work/home-days/Yolkshaper/daily.dat
[ -f "$record" ] || fail "no daily.dat after the days"
run again "$work/home-days" <<'SCRIPT'
frames 20
set date 2028-03-04
expect daily streak 1
expect daily best 3
set date 2028-02-28
expect daily score 1950
expect daily practice 1
SCRIPT
tool=$build/vantor-data
"$tool" daily "$record" >"$work/daily.txt" || fail "vantor-data daily failed on the record"
grep -q "^2028-02-28 .* 1950 .* 3 .*quit .* 1$" "$work/daily.txt" || { cat "$work/daily.txt" >&2; fail "vantor-data daily: no 28 February"; }
grep -q "best streak 3" "$work/daily.txt" || { cat "$work/daily.txt" >&2; fail "vantor-data daily: no best streak"; }
printf 'damage' | dd of="$record" bs=1 seek=20 conv=notrunc 2>/dev/null
if "$tool" daily "$record" >/dev/null 2>"$work/tool.err"; then fail "vantor-data daily took a broken seal"; fi
grep -q "seal" "$work/tool.err" || fail "vantor-data daily did not name the seal"
run damaged "$work/home-days" <<'SCRIPT'
frames 20
set date 2028-02-28
expect daily score none
expect daily best 0
expect file daily.dat.damaged
SCRIPT
grep -q "daily.dat could not be read; it is kept as" "$work/damaged.err" || fail "the damaged record was not told"
exit 0
