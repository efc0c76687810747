#!/usr/bin/env bash
# A whole game in every language, through the driver: from the main menu
# (its buttons in the language, as its catalog says them) to the game
# choice, a game played to its end, the name entry (a name with a letter
# beyond ASCII) and the high-score table. The language changes the texts
# only: the game's replay and its result are the very same bytes in every
# language, and the name is kept as the same Latin-1 bytes. A game saved in
# German then continues in French.
# Usage: languages_game.sh BUILD_DIR SOURCE_DIR
set -u
build=$1 source=$2
name=languages_game
[ -x "$build/yolkshaper-drive" ] || { echo "$name: $build/yolkshaper-drive is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$name: $*"; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset LANGUAGE LC_ALL LC_MESSAGES LANG
mkdir -p "$work/game/data" || exit 1
cp "$build/yolkshaper" "$work/game/" || exit 1
for f in "$build"/data/*; do
  [ "$(basename "$f")" = icons.vxp ] || cp "$f" "$work/game/data/" || exit 1
done

# A text as language LL's catalog has it (English for en), as the game's
# Latin-1 bytes: what the driver compares a button's label with.
label() {
  local lang=$1 english=$2 text
  if [ "$lang" = en ]; then
    text=$english
  else
    text=$(msgunfmt --no-wrap "$build/data/lang-$lang.mo" |
      awk -v id="msgid \"$english\"" '$0 == id { getline; sub(/^msgstr "/, ""); sub(/"$/, ""); print; exit }')
    [ -n "$text" ] || fail "$lang: the catalog has no translation of \"$english\""
  fi
  printf '%s' "$text" | iconv -f UTF-8 -t ISO-8859-1
}

player=$(printf 'J\xc3\xb6rg')   # typed as UTF-8, kept as Latin-1
stored=$(printf 'J\xf6rg')
languages="en $(grep -v '^#' "$source/po/LINGUAS" | tr '\n' ' ')"
count=0
for lang in $languages; do
  count=$((count + 1))
  {
    printf 'frames 30\nexpect screen main-menu\n'
    printf 'expect widget 0 %s\nexpect widget 2 %s\n' "$(label "$lang" "Play Game")" "$(label "$lang" "High Scores")"
    printf 'click 400 175\nframes 25\nexpect screen game-choice\n'
    printf 'expect widget 0 %s\nexpect widget 3 %s\n' "$(label "$lang" "Easy Game")" "$(label "$lang" "Back")"
    printf 'click 220 265\nframes 25\nexpect screen play\nclick 780 580\n'
    # The reason stays English in the game's state, whatever is shown.
    printf 'play to-end 400000\nexpect game-over Game Over|(Out of Space)\nframes 175\n'
    printf 'expect screen name-entry\ntype %s\nkey Return\nframes 25\n' "$player"
    printf 'expect screen high-scores\nexpect score-name new %s\nexpect scores saved\n' "$stored"
    printf 'expect widget 0 %s\nexpect widget 1 %s\n' "$(label "$lang" "Back")" "$(label "$lang" "Share Scores")"
    printf 'replay export game.rpl\nclose\n'
  } >"$work/$lang.drive"
  "$build/yolkshaper-drive" --game "$work/game/yolkshaper" --out "$work/out-$lang" --home "$work/home-$lang" \
    "$work/$lang.drive" -- --nosound --lang "$lang" >"$work/log" 2>&1 || fail "$lang: $(cat "$work/log")"
  [ -s "$work/out-$lang/game.rpl" ] || fail "$lang: no replay of the game"
  if [ "$lang" != en ]; then
    cmp -s "$work/out-en/game.rpl" "$work/out-$lang/game.rpl" || fail "$lang: the game's replay differs from the English one"
    cmp -s "$work/out-en/game.rpl.result" "$work/out-$lang/game.rpl.result" ||
      fail "$lang: the game's result differs: $(cat "$work/out-$lang/game.rpl.result") against $(cat "$work/out-en/game.rpl.result")"
  fi
  "$build/vantor-data" scores "$work/home-$lang/Yolkshaper/scores.vhs" | grep -qaF " $stored " ||
    fail "$lang: scores.vhs holds no entry named by the Latin-1 bytes J\\xf6rg"
done
[ "$count" -eq 7 ] || fail "$count languages played, not 7"
"$build/yolkshaper-sim" --replay "$work/out-en/game.rpl" >"$work/sim" 2>&1 || fail "the simulator refused the replay: $(cat "$work/sim")"
cmp -s "$work/sim" "$work/out-en/game.rpl.result" || fail "the simulator's result differs from the game's"

# Saved in German, continued in French: the same game (its board, nests,
# scores and level as they were), which plays on to its end and keeps a
# whole replay.
cat >"$work/save.drive" <<'SCRIPT'
frames 30
click 400 175
frames 25
click 220 265
frames 25
click 780 580
play moves 6
frames 100
key Escape
frames 10
expect screen game-menu
board save before-save.txt
click 535 211
frames 30
expect file fruitback.dat
close
SCRIPT
"$build/yolkshaper-drive" --game "$work/game/yolkshaper" --out "$work/out-save" --home "$work/home-save" \
  "$work/save.drive" -- --nosound --lang de >"$work/log" 2>&1 || fail "saving in German: $(cat "$work/log")"
{
  printf 'frames 30\nclick 400 175\nframes 25\nexpect screen game-choice\n'
  printf 'expect widget 4 %s\n' "$(label fr "Continue Saved Game")"
  printf 'click 400 205\nframes 25\nexpect screen play\nexpect board before-save.txt\nclick 780 580\n'
  printf 'play to-end 400000\nexpect game-over Game Over|(Out of Space)\nframes 5\nexpect replay whole\nclose\n'
} >"$work/continue.drive"
"$build/yolkshaper-drive" --game "$work/game/yolkshaper" --out "$work/out-continue" --home "$work/home-save" \
  "$work/continue.drive" -- --nosound --lang fr >"$work/log" 2>&1 || fail "continuing in French: $(cat "$work/log")"
echo "$name: a whole game in each of $count languages, one replay for all; a German save continued in French"
