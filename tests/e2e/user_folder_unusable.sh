#!/usr/bin/env bash
# A per-user folder that cannot be made (a plain file named Yolkshaper is in
# its place): the game keeps its files in data/ beside it and says so in one
# line at the start. When data/ cannot take them either, the same one line
# says that nothing can be saved, and so does a notice on the main menu (the
# end of the program then names the options it could not write).
set -u
build=$1
drive=$build/yolkshaper-drive
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "user_folder_unusable: $*" >&2; exit 1; }
[ -x "$drive" ] || fail "no driver at $drive"
mkdir -p "$work/home" "$work/game"
cp "$build/yolkshaper" "$work/game/" && cp -r "$build/data" "$work/game/" || fail "the game cannot be copied"
echo "not a folder" >"$work/home/Yolkshaper"
data=$work/game/data

run() {  # run NAME: the script on standard input; standard error kept in NAME.err
  cat >"$work/$1.drive"
  "$drive" --game "$work/game/yolkshaper" --out "$work/out-$1" --home "$work/home" "$work/$1.drive" -- --nosound \
    2>"$work/$1.err" || { cat "$work/$1.err" >&2; fail "run $1 failed"; }
}
first_line() {  # first_line NAME TEXT: the first line of NAME.err is TEXT, and only it says so
  [ "$(head -1 "$work/$1.err")" = "$2" ] && [ "$(grep -cF "$2" "$work/$1.err")" = 1 ] ||
    fail "run $1: expected the line \"$2\", got: $(cat "$work/$1.err")"
}

run fallback <<'SCRIPT'
frames 30
expect widget-flags 11 empty
close
SCRIPT
[ "$(wc -l <"$work/fallback.err")" = 1 ] || fail "more than one line: $(cat "$work/fallback.err")"
first_line fallback "Yolkshaper keeps its files in $data/: the per-user folder could not be made (Not a directory)"
[ -f "$data/config.xml" ] && [ -f "$data/scores.vhs" ] || fail "the files did not go to data/"

# data/ refuses them too: the files cannot be replaced there.
rm "$data/config.xml" "$data/scores.vhs"
mkdir "$data/config.xml.tmp" "$data/scores.vhs.tmp"
run nothing <<'SCRIPT'
frames 30
expect screen main-menu
expect widget 11 OK
click 400 366
frames 5
expect widget-flags 11 empty
SCRIPT
first_line nothing "Yolkshaper cannot save anything in $data/: $data/scores.vhs.tmp is a folder, not a file; the per-user folder could not be made (Not a directory)"
exit 0
