#!/usr/bin/env bash
# The player's statistics across runs of the program, all with one per-user
# folder, read back with `vantor-data stats`: a game played out counts at
# its end; a game saved from the menu waits and counts once, as saved and
# continued, when the continued game ends; a game left by Restart counts;
# a game closed during play waits and counts when a new game takes its
# place; the statistics screen opens from the high-score screen and back; a
# damaged file is kept beside a new one with one line on the terminal.
set -u
build=$1
drive=$build/yolkshaper-drive
tool=$build/vantor-data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "stats_games: $*" >&2; exit 1; }
[ -x "$drive" ] && [ -x "$tool" ] || fail "no driver or data tool in $build"
mkdir -p "$work/home" "$work/game"
# A copy of the game with its own data folder (the saved game's pairing
# value lives there).
cp "$build/yolkshaper" "$work/game/" && cp -r "$build/data" "$work/game/" || fail "the game cannot be copied"
game=$work/game/yolkshaper
stats=$work/home/Yolkshaper/stats.dat

run() {  # run NAME: the script on standard input, the shared per-user folder
  cat >"$work/$1.drive"
  "$drive" --game "$game" --out "$work/out-$1" --home "$work/home" "$work/$1.drive" -- --nosound \
    2>"$work/$1.err" || { cat "$work/$1.err" >&2; fail "run $1 failed"; }
}

# figure ROW KIND: one number of the tool's table (KIND: All, Easy, Medium,
# Hard, Relaxed), the row named as the tool names it.
figure() {
  "$tool" stats "$stats" >"$work/stats.txt" 2>"$work/stats.err" || fail "vantor-data stats: $(cat "$work/stats.err")"
  awk -v row="$1" -v kind="$2" '
    NR == 2 { for (i = 1; i <= NF; ++i) column[$i] = i }
    NR > 2 && substr($0, 1, 20) ~ ("^" row " *$") {
      split(substr($0, 21), v, " ")
      print v[column[kind]]
    }' "$work/stats.txt"
}
expect() {  # expect ROW KIND VALUE
  local got
  got=$(figure "$1" "$2")
  [ "$got" = "$3" ] || { cat "$work/stats.txt" >&2; fail "$1 of $2: $got, not $3"; }
}

# 1. An Easy game played out; then the statistics screen from the high-score
#    screen, its tabs, and back.
run easy <<'SCRIPT'
frames 30
click 400 175
frames 25
click 220 265
frames 25
expect screen play
click 780 580
play to-end 400000
# The game is counted; the name entry then offers Restart and End.
set score 0
frames 170
expect screen name-entry
click 500 520
frames 25
expect screen main-menu
click 400 335
frames 25
expect screen high-scores
expect widget 6 Statistics
click 700 20
frames 25
expect screen statistics
expect widget 0 Back
expect widget 2 Easy
click 248 70
frames 3
key Escape
frames 25
expect screen high-scores
close
SCRIPT
[ -f "$stats" ] || fail "no stats.dat after a game"
expect games Easy 1
expect games All 1
expect "saved, continued" Easy 0
placed=$(figure "eggs placed" Easy)
[ "$placed" -gt 0 ] || fail "no eggs placed in a whole game"
grep -q "^last scores, Easy (1):" "$work/stats.txt" || fail "the last scores hold no Easy game"

# 2. A Medium game saved from the game menu: not counted yet, in progress.
run save <<'SCRIPT'
frames 30
click 400 175
frames 25
click 220 335
frames 25
expect screen play
click 780 580
play moves 5
frames 60
key Escape
frames 10
click 535 211
frames 5
expect game mode 1
close
SCRIPT
expect games Medium 0
grep -q "^saved game in progress: Medium, level [0-9]*, 1 session," "$work/stats.txt" ||
  fail "the saved game is not in progress: $(grep 'in progress' "$work/stats.txt")"

# 3. Continued and quit: one Medium game, saved and continued.
run continue <<'SCRIPT'
frames 30
click 400 175
frames 25
click 400 205
frames 25
expect screen play
click 780 580
play moves 3
frames 60
key Escape
frames 10
click 535 483
frames 5
expect game-over Game Over|(Player Quit)
close
SCRIPT
expect games Medium 1
expect "saved, continued" Medium 1
expect "saved, continued" All 1
grep -q "^saved game in progress: none" "$work/stats.txt" || fail "the continued game is still in progress"

# 4. A Hard game left by Restart, the new one quit: two Hard games.
run restart <<'SCRIPT'
frames 30
click 400 175
frames 25
click 220 405
frames 25
expect screen play
click 780 580
play moves 3
frames 30
key Escape
frames 10
click 535 415
frames 25
expect screen play
expect game placed 0
play moves 2
key Escape
frames 10
click 535 483
frames 5
close
SCRIPT
expect games Hard 2
expect games All 4

# 5. A Relaxed game closed during play: the exit saves it and it waits;
#    continued and quit, it counts as saved and continued.
run closed <<'SCRIPT'
frames 30
click 400 175
frames 25
click 580 265
frames 25
expect screen play
click 780 580
play moves 3
frames 30
close
SCRIPT
expect games Relaxed 0
grep -q "^saved game in progress: Relaxed" "$work/stats.txt" ||
  fail "the closed game is not in progress: $(grep 'in progress' "$work/stats.txt")"
run reopen <<'SCRIPT'
frames 30
click 400 175
frames 25
click 400 205
frames 25
expect screen play
click 780 580
play moves 2
key Escape
frames 10
click 535 483
frames 5
close
SCRIPT
expect games Relaxed 1
expect "saved, continued" Relaxed 1

# 6. A Hard game saved from the menu, then a new Easy game over it, quit:
#    the saved one counts as it was saved, not as continued.
run given-up <<'SCRIPT'
frames 30
click 400 175
frames 25
click 220 405
frames 25
expect screen play
click 780 580
play moves 3
key Escape
frames 10
click 535 211
frames 5
expect game mode 1
frames 200
expect screen name-entry
click 500 520
frames 25
click 400 175
frames 25
click 220 311
frames 25
expect screen play
click 780 580
play moves 2
key Escape
frames 10
click 535 483
frames 5
close
SCRIPT
expect games Hard 3
expect "saved, continued" Hard 0
expect games Easy 2
expect games All 7
grep -q "^saved game in progress: none" "$work/stats.txt" || fail "the given-up game is still in progress"

# 7. A damaged file: kept beside a new one, said in one line; afresh.
printf '\001' | dd of="$stats" bs=1 seek=20 conv=notrunc status=none
run damaged <<'SCRIPT'
frames 30
click 400 335
frames 25
click 700 20
frames 25
expect screen statistics
close
SCRIPT
[ -f "$stats.damaged" ] || fail "the damaged file was not kept"
lines=$(grep -c "stats.dat could not be read" "$work/damaged.err")
[ "$lines" = 1 ] || fail "the damage was said $lines times: $(cat "$work/damaged.err")"
[ -f "$stats" ] && fail "a new stats.dat was written before any game ended"
"$tool" stats "$stats.damaged" >/dev/null 2>&1 && fail "vantor-data calls the damaged file sound"
echo "stats_games: ok"
