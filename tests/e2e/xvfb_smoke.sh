#!/usr/bin/env bash
# The real program on a real X server: it opens its window (class and
# title "Yolkshaper"), and when the window is closed from outside (xdotool
# destroys it) the program ends by itself with status 0 within 5 seconds.
# Usage: xvfb_smoke.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "xvfb_smoke: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "xvfb_smoke: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "xvfb_smoke: Xvfb gave no display"; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$work/display")"
# The number is out before the server always takes clients: wait until it does.
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# The test runner selects the dummy video driver; this test wants X11.
XDG_DATA_HOME="$work/home" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  "$build/yolkshaper" 2>"$work/err" >/dev/null &
game_pid=$!

status_of_game() {
  wait "$game_pid"
  local s=$?
  game_pid=""
  return $s
}

# Wait up to 10 s for a window that stays, or for the program to end.
window=""
for _ in $(seq 100); do
  if ! kill -0 "$game_pid" 2>/dev/null; then break; fi
  window=$(xdotool search --class '^Yolkshaper$' 2>/dev/null | head -n 1)
  if [ -n "$window" ]; then
    sleep 0.5  # a window of a start that is failing goes away again
    kill -0 "$game_pid" 2>/dev/null && break
    window=""
  fi
  sleep 0.1
done

if ! kill -0 "$game_pid" 2>/dev/null; then
  status_of_game
  status=$?
  echo "xvfb_smoke: the program ended with status $status before its window could be closed:"
  cat "$work/err"
  exit 1
fi
[ -n "$window" ] || { echo "xvfb_smoke: no window with class Yolkshaper within 10 seconds"; exit 1; }

# SDL may replace its first X window while the renderer comes up, so the
# window is looked up again until its class and title can be read.
class="" title=""
for _ in $(seq 50); do
  window=$(xdotool search --class '^Yolkshaper$' 2>/dev/null | tail -n 1)
  class=$(xprop -id "$window" WM_CLASS 2>/dev/null)
  title=$(xprop -id "$window" WM_NAME 2>/dev/null)
  [ "$class" = 'WM_CLASS(STRING) = "Yolkshaper", "Yolkshaper"' ] && [ "$title" = 'WM_NAME(STRING) = "Yolkshaper"' ] && break
  sleep 0.1
done
[ "$class" = 'WM_CLASS(STRING) = "Yolkshaper", "Yolkshaper"' ] || { echo "xvfb_smoke: wrong class: $class"; exit 1; }
[ "$title" = 'WM_NAME(STRING) = "Yolkshaper"' ] || { echo "xvfb_smoke: wrong title: $title"; exit 1; }

xdotool windowclose "$window"
for _ in $(seq 50); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then
  echo "xvfb_smoke: the program still runs 5 seconds after its window was closed"
  exit 1
fi
status_of_game
status=$?
if [ "$status" -ne 0 ]; then
  echo "xvfb_smoke: the program ended with status $status after the close:"
  cat "$work/err"
  exit 1
fi
echo "xvfb_smoke: window opened and closed; the program ended with status 0"
exit 0
