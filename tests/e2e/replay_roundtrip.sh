#!/usr/bin/env bash
# Replays through the real game and its tools, across runs with one per-user
# folder:
#   1. an Easy game with drags, turns, an undo, the pause screen and the
#      game menu, saved with a formation in hand;
#   2. the next run continues it to its end and enters the score: the entry
#      carries the game's replay, and yolkshaper-drive exports it;
#   3. yolkshaper-sim --replay plays it to the game's own result;
#      vantor-data replay-export gives the same bytes from "scores.vhs";
#      the replay with one action changed is refused or plays another game;
#   4. watching the entry from the high-score screen (pause, speeds,
#      leaving) changes neither the table nor the saved game;
#   5. a continued game whose replay file is damaged plays on, unrecorded;
#   6. yolkshaper --replay refuses a changed replay with one line, status 1.
# Usage: replay_roundtrip.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
name=replay_roundtrip
drive=$build/yolkshaper-drive sim=$build/yolkshaper-sim tool=$build/vantor-data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$name: $*" >&2; exit 1; }
for p in "$drive" "$sim" "$tool" "$build/yolkshaper"; do [ -x "$p" ] || fail "no $p"; done
mkdir -p "$work/home" "$work/game"
# A copy of the game with its own data folder: every placement rewrites the
# pairing side file data/icons.vxp, which runs of other tests must not see.
cp "$build/yolkshaper" "$work/game/" && cp -r "$build/data" "$work/game/" || fail "the game cannot be copied"
game=$work/game/yolkshaper
user=$work/home/Yolkshaper

run() {  # run NAME [ARGUMENTS...]: the script on standard input
  local script=$1
  shift
  cat >"$work/$script.drive"
  "$drive" --game "$game" --out "$work/out-$script" --home "$work/home" "$work/$script.drive" -- --nosound "$@" ||
    fail "run $script failed"
}

# 1. Drags and clicks, turns both ways, an undo, pause and game menu, saved.
run save <<'SCRIPT'
frames 30
click 400 175
frames 25
click 220 265
frames 25
expect screen play
click 780 580
frames 40
drag 275 495 480 250
frames 20
play moves 3
play pick
press right
release right
wheel up
frames 2
play drop
key Backspace
frames 5
expect game hand 1
play drop
key P
frames 30
expect screen pause
key P
frames 5
key Escape
frames 20
expect screen game-menu
key Escape
frames 5
play moves 2
play pick
release left
key Escape
frames 10
click 535 211
frames 5
expect game-over Exit Game|(Game Saved)
close
SCRIPT
[ -s "$user/fruitback.rpl" ] || fail "the saved game has no replay file beside it"

# 2. Continued to its end, the score entered; the replay exported.
run finish <<'SCRIPT'
frames 30
click 400 175
frames 25
click 400 205
frames 25
expect screen play
expect game hand 1
play drop
play to-end 400000
expect game-over Game Over|(Out of Space)
frames 170
expect screen name-entry
type Tester
key Return
frames 25
expect screen high-scores
expect score-name 1 Tester
expect replay whole
replay export game.rpl
close
SCRIPT
[ ! -e "$user/fruitback.rpl" ] || fail "the continued game's replay file is still there"
out=$work/out-finish

# 3. The tools.
have=$("$sim" --replay "$out/game.rpl") || fail "yolkshaper-sim refused the exported replay"
[ "$have" = "$(cat "$out/game.rpl.result")" ] || fail "the replay gives \"$have\", the game had \"$(cat "$out/game.rpl.result")\""
"$tool" replay-export "$user/scores.vhs" 1 "$work/entry.rpl" >/dev/null || fail "replay-export failed"
cmp -s "$work/entry.rpl" "$out/game.rpl" || fail "the entry's replay differs from the game's"
"$tool" replay-info "$work/entry.rpl" | grep -q "2 sessions" || fail "replay-info does not show the two sessions"
! "$tool" replay-export "$user/scores.vhs" 2 "$work/none.rpl" 2>/dev/null || fail "a default entry exported a replay"
line=$("$tool" replay-info "$out/game.rpl" --actions | grep -m1 ': press on nest ') || fail "no nest press listed"
offset=$(echo "$line" | sed -nE 's/.* byte ([0-9]+) .*/\1/p')
nest=$(echo "$line" | sed -nE 's/.*press on nest ([0-9])$/\1/p')
[ -n "$offset" ] && [ -n "$nest" ] || fail "cannot read \"$line\""
cp "$out/game.rpl" "$work/changed.rpl"
printf "\\$(printf '%03o' $(((nest + 1) % 3)))" | dd of="$work/changed.rpl" bs=1 seek=$((offset + 1)) conv=notrunc status=none
changed=$("$sim" --replay "$work/changed.rpl" 2>&1)
status=$?
[ "$status" -ne 0 ] || [ "$changed" != "$have" ] || fail "the changed replay plays the same game"
[ "$status" -eq 0 ] || [ "$(echo "$changed" | wc -l)" -eq 1 ] || fail "the refusal is not one line: $changed"

# 4. Watched from the high-score screen, over a saved game.
run watch <<'SCRIPT'
frames 30
click 400 175
frames 25
click 220 335
frames 25
click 780 580
play moves 2
key Escape
frames 10
click 535 211
frames 200
expect screen name-entry
click 500 520
frames 25
click 400 335
frames 25
expect screen high-scores
remember scores
click 400 100
frames 30
expect screen play
expect watch playing
expect watch x1
type +
frames 2
expect watch x2
key Right
key Right
key Right
frames 2
expect watch x8
key Left
frames 2
expect watch x4
type -
frames 2
expect watch x2
key Space
frames 5
expect watch paused
key Space
frames 3000
expect watch ended
key Escape
frames 30
expect screen high-scores
expect watch off
expect scores unchanged
expect game score 0
click 120 550
frames 25
expect screen main-menu
click 400 175
frames 25
expect widget 4 Continue Saved Game
close
SCRIPT

# 5. A damaged replay beside the saved game: the game goes on, unrecorded.
[ -s "$user/fruitback.rpl" ] || fail "the game saved in run 4 has no replay file"
printf 'x' >>"$user/fruitback.rpl"
run damaged <<'SCRIPT'
frames 30
click 400 175
frames 25
click 400 205
frames 25
expect screen play
expect game kind 2
click 780 580
play to-end 400000
frames 10
expect replay none
close
SCRIPT

# 6. The game refuses a replay it cannot play, in one line.
if [ "$changed" != "${changed#yolkshaper-sim}" ]; then  # the simulator refused it
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/home" timeout 60 "$game" --nosound \
    --replay "$work/changed.rpl" >/dev/null 2>"$work/refused.txt"
  status=$?
  [ "$status" -eq 1 ] || fail "the game started with a changed replay (status $status)"
  grep -q "^Yolkshaper could not start: the replay .* cannot be played: " "$work/refused.txt" ||
    fail "the refusal says: $(cat "$work/refused.txt")"
fi
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$work/home" timeout 60 "$game" --nosound \
  --replay "$work/no-such.rpl" >/dev/null 2>"$work/missing.txt"
[ $? -eq 1 ] || fail "the game started with a missing replay"
grep -q "cannot be played: it cannot be read" "$work/missing.txt" || fail "a missing replay says: $(cat "$work/missing.txt")"
echo "$name: the replay plays back through the tools, the table and the watch"
