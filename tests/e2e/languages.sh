#!/usr/bin/env bash
# The language the real game speaks, through the driver: "--lang" on the
# command line, the setting "Language" in config.xml (the options screen's
# language button), and the system's LANGUAGE, LC_ALL, LC_MESSAGES and
# LANG, in that order of precedence; a
# "--lang" of no language stops the start with one line and status 1; a
# missing catalog leaves the game English with one line on standard error.
# Usage: languages.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
name=languages
[ -x "$build/yolkshaper-drive" ] || { echo "$name: $build/yolkshaper-drive is missing"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$name: $*"; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$work/game/data" || exit 1
cp "$build/yolkshaper" "$work/game/" || exit 1
for f in "$build"/data/*; do
  [ "$(basename "$f")" = icons.vxp ] || cp "$f" "$work/game/data/" || exit 1
done

# Runs the main menu once, expecting its first button's label; the rest of
# the arguments are environment settings (NAME=VALUE) and then, after --,
# the game's arguments.
case_no=0
expect_menu() {
  local label=$1; shift
  local settings=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do settings+=("$1"); shift; done
  [ "${1:-}" = -- ] && shift
  case_no=$((case_no + 1))
  printf 'frames 30\nexpect screen main-menu\nexpect widget 0 %s\nclose\n' "$label" >"$work/menu.drive"
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "${settings[@]}" \
    "$build/yolkshaper-drive" --game "$work/game/yolkshaper" --out "$work/out$case_no" --home "$work/home" \
    "$work/menu.drive" -- --nosound "$@" >"$work/log" 2>&1 ||
    fail "case $case_no (${settings[*]} $*): $(cat "$work/log")"
}
# The setting as the game keeps it in config.xml.
stored_language() { sed -n 's:.*<Language>\(.*\)</Language>.*:\1:p' "$work/home/Yolkshaper/config.xml"; }

rm -rf "$work/home"
expect_menu "Play Game"
[ "$(stored_language)" = System ] || fail "the first start stored Language '$(stored_language)', not System"
expect_menu "Spiel starten" LANG=de_DE.UTF-8
expect_menu "Jouer" LANG=de_DE.UTF-8 LC_MESSAGES=fr_FR.UTF-8
expect_menu "Spelen" LANG=de_DE.UTF-8 LC_ALL=nl_NL.UTF-8
expect_menu "Jogar" LANG=de_DE.UTF-8 LANGUAGE=ja:pt_PT:de
expect_menu "Play Game" LC_ALL=C LANGUAGE=de
expect_menu "Play Game" LANG=ja_JP.UTF-8
expect_menu "Gioca" LANG=de_DE.UTF-8 -- --lang it
expect_menu "Play Game" LANG=de_DE.UTF-8 -- --lang en

# A stored language wins over the system, --lang over both, and --lang is
# not stored.
sed -i 's:<Language>System</Language>:<Language>es</Language>:' "$work/home/Yolkshaper/config.xml"
expect_menu "Jugar" LANG=de_DE.UTF-8
expect_menu "Spelen" LANG=de_DE.UTF-8 -- --lang nl
[ "$(stored_language)" = es ] || fail "--lang changed the stored Language to '$(stored_language)'"

# The options screen's language button: System, then English, then Deutsch,
# at once (the options screen itself included) and after a restart, over
# the system's French; back round to System, which follows the system
# again. Its labels are Latin-1, as the game draws them.
rm -rf "$work/home"
options_run() {
  case_no=$((case_no + 1))
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=fr_FR.UTF-8 \
    "$build/yolkshaper-drive" --game "$work/game/yolkshaper" --out "$work/out$case_no" --home "$work/home" \
    "$work/options.drive" -- --nosound >"$work/log" 2>&1 || fail "case $case_no (the language button): $(cat "$work/log")"
}
{
  printf 'frames 30\nexpect widget 0 Jouer\nclick 400 415\nframes 25\nexpect screen options\n'
  printf 'expect widget 4 Langue\xa0: Syst\xe8me\nclick 400 430\nframes 5\nexpect widget 4 Language: English\n'
  printf 'expect widget 0 Back\nclick 400 430\nframes 5\nexpect widget 4 Sprache: Deutsch\nexpect widget 0 Zur\xfcck\n'
  printf 'expect widget 1 Anzeige: Fenster\nclick 400 280\nframes 3\nexpect widget 2 Ton: Leiser\n'
  printf 'click 400 490\nframes 25\nexpect screen main-menu\nexpect widget 0 Spiel starten\nclose\n'
} >"$work/options.drive"
options_run
[ "$(stored_language)" = de ] || fail "the language button stored Language '$(stored_language)', not de"
# The settings file keeps the options' values in English, whatever is shown.
grep -q "<SoundVolume>Lower</SoundVolume>" "$work/home/Yolkshaper/config.xml" ||
  fail "the sound chosen in German is not stored as Lower: $(grep SoundVolume "$work/home/Yolkshaper/config.xml")"
expect_menu "Spiel starten" LANG=fr_FR.UTF-8
# Five more presses reach Nederlands, the sixth System: the system's French.
{
  printf 'frames 30\nclick 400 415\nframes 25\n'
  for _ in 1 2 3 4 5; do printf 'click 400 430\nframes 3\n'; done
  printf 'expect widget 4 Taal: Nederlands\nclick 400 430\nframes 3\nexpect widget 4 Langue\xa0: Syst\xe8me\n'
  printf 'click 400 490\nframes 25\nexpect widget 0 Jouer\nclose\n'
} >"$work/options.drive"
options_run
[ "$(stored_language)" = System ] || fail "the language button stored Language '$(stored_language)', not System"

# A --lang of no language: no start.
printf 'frames 30\nclose\n' >"$work/none.drive"
"$build/yolkshaper-drive" --game "$work/game/yolkshaper" --out "$work/none" --home "$work/home" \
  "$work/none.drive" -- --nosound --lang xx >"$work/log" 2>&1 && fail "--lang xx started the game"
grep -q "could not start: --lang needs one of the game's languages after it: en, de, fr" "$work/log" ||
  fail "--lang xx gave no failure line: $(cat "$work/log")"

# Without its catalog a language shows English and says so once.
rm "$work/game/data/lang-de.mo"
expect_menu "Play Game" -- --lang de
grep -q "the de texts cannot be used: data/lang-de.mo" "$work/log" || fail "no line for the missing catalog: $(cat "$work/log")"
echo "$name: $case_no cases"
