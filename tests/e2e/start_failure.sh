#!/usr/bin/env bash
# A start that cannot complete (here: a copy of the game with no data folder
# and no display) ends with status 1 and one line on standard error naming
# what failed; it never reports success.
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/yolkshaper" "$work/yolkshaper"
export XDG_DATA_HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd /
"$work/yolkshaper" --nosound 2>"$work/err" >/dev/null
status=$?
if [ "$status" -ne 1 ]; then
  echo "expected exit status 1, got $status"; cat "$work/err"; exit 1
fi
last=$(tail -n 1 "$work/err")
case "$last" in
  "Yolkshaper could not start: "?*) ;;
  *) echo "no failure line on standard error:"; cat "$work/err"; exit 1 ;;
esac
exit 0
