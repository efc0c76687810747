#!/usr/bin/env bash
# Window and full screen on a real X server without a window manager:
# - F6 from a window covers the screen and shows the whole picture fitted,
#   with black bars at the sides (the screen is wider than 4:3);
# - F6 again brings back the window as it was, after F8 and after the
#   window was resized and moved from outside;
# - a window that is not 4:3 shows the picture in its proportions between
#   black bars, and a click on the picture lands where it points ("Exit").
# Usage: xvfb_window_modes.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
name=xvfb_window_modes
for tool in Xvfb xdotool import convert timeout; do
  command -v "$tool" >/dev/null || { echo "$name: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid="" game_pid=""
stop() {
  local pid=$1
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}
cleanup() {
  [ -n "$game_pid" ] && stop "$game_pid"
  [ -n "$xvfb_pid" ] && stop "$xvfb_pid"
  if [ "${keep:-0}" = 1 ]; then echo "$name: pictures kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
fail() {
  echo "$name: $*"
  [ -s "$work/err" ] && { echo "--- the game's standard error:"; cat "$work/err"; }
  keep=1
  exit 1
}

# A screen wider than 4:3, so full screen has bars left and right.
SCREEN_W=2000 SCREEN_H=1400
Xvfb -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display"
export DISPLAY=":$(tr -d '\n' <"$work/display")"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

XDG_DATA_HOME="$work/home" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$build/yolkshaper" --nosound \
  2>"$work/err" >/dev/null &
game_pid=$!
timeout 20 xdotool search --sync --onlyvisible --class '^Yolkshaper$' >/dev/null 2>&1 ||
  fail "no visible window of class Yolkshaper within 20 seconds"

# The game's window (SDL may replace its first one while the renderer
# comes up, so it is looked up each time).
window() { xdotool search --onlyvisible --class '^Yolkshaper$' 2>/dev/null | tail -n 1; }
# "X,Y WxH" of the window, once it has stopped changing for 0.3 s (at most 5 s).
geometry() {
  local last="" now
  for _ in $(seq 17); do
    now=$(xdotool getwindowgeometry "$(window)" 2>/dev/null |
      sed -n 's/.*Position: \([0-9-]*,[0-9-]*\).*/\1/p; s/.*Geometry: //p' | paste -sd' ')
    [ -n "$now" ] && [ "$now" = "$last" ] && { echo "$now"; return; }
    last=$now
    sleep 0.3
  done
  echo "$last"
}
key() { xdotool key --window "$(window)" "$1"; sleep 0.5; }
shot() { timeout 10 import -window "$1" "$work/$2.png" 2>/dev/null || fail "import could not take $2.png"; }
# 1 when the pixel at (x, y) of a picture is black (every channel below 8 of 255).
black() {
  convert "$work/$1.png" -format "%[fx:(p{$2,$3}.r<0.03 && p{$2,$3}.g<0.03 && p{$2,$3}.b<0.03)?1:0]" info:
}
expect_black() { [ "$(black "$1" "$2" "$3")" = 1 ] || fail "$1.png: ($2, $3) should be a black bar"; }
expect_picture() { [ "$(black "$1" "$2" "$3")" = 0 ] || fail "$1.png: ($2, $3) should show the picture"; }

sleep 1.5
start=$(geometry)
[ "${start#* }" = 800x600 ] || fail "the window starts as $start, not 800x600"

# F8: twice the size; F6 twice comes back to exactly that window.
key F8
doubled=$(geometry)
[ "${doubled#* }" = 1600x1200 ] || fail "F8 gave $doubled, not 1600x1200"
key F6
full=$(geometry)
[ "$full" = "0,0 ${SCREEN_W}x${SCREEN_H}" ] || fail "F6 without a window manager gave $full, not the whole screen"
sleep 0.5
shot root full
# The picture fitted to 2000 x 1400 is 1866 x 1400 from x 67: bars at the
# sides, nothing cut at the top or the bottom.
expect_black full 30 700
expect_black full 1970 700
expect_picture full 200 10
expect_picture full 1800 1390
expect_picture full 1000 700
key F6
back=$(geometry)
[ "$back" = "$doubled" ] || fail "F6 twice after F8 gave $back, not the window before ($doubled)"

# The window resized and moved from outside, to 800 x 800: the picture is
# 800 x 600 from y 100, between bars; F6 twice brings this window back.
xdotool windowsize "$(window)" 800 800
xdotool windowmove "$(window)" 300 200
resized=$(geometry)
[ "$resized" = "300,200 800x800" ] || fail "the window did not take 800x800 at 300,200 ($resized)"
sleep 0.5
shot "$(window)" tall
expect_black tall 400 50
expect_black tall 400 750
expect_picture tall 400 110
expect_picture tall 400 690
key F6
key F6
again=$(geometry)
[ "$again" = "$resized" ] || fail "F6 twice after a resize gave $again, not $resized"

# "Exit" (logical y 469 to 534) through the bars: window y 100 + 500.
xdotool mousemove --window "$(window)" 400 600
sleep 0.2
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
for _ in $(seq 50); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "a click on \"Exit\" in the picture did not end the game"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status"
echo "$name: full screen fitted, windows restored after F8 and a resize, letterboxed picture and its clicks"
exit 0
