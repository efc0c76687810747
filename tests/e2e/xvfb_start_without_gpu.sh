#!/usr/bin/env bash
# The real program on an X server without a GPU (Xvfb offers no direct
# rendering): it keeps the first window it maps, instead of having SDL
# replace it with one for OpenGL, and never loads an OpenGL driver (Mesa's
# software rasteriser, whose threads and memory would stay for the whole
# run), while its picture still reaches the window.
# Usage: xvfb_start_without_gpu.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
name=xvfb_start_without_gpu
for tool in Xvfb xdotool xev import convert; do
  command -v "$tool" >/dev/null || { echo "$name: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid="" game_pid="" xev_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xev_pid" ] && kill "$xev_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "$name: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "$name: Xvfb gave no display"; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$work/display")"
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# Every window made, mapped or destroyed on the display, from before the start.
xev -root -event substructure >"$work/events" 2>&1 &
xev_pid=$!
for _ in $(seq 50); do [ -s "$work/events" ] && break; sleep 0.1; done

XDG_DATA_HOME="$work/home" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  "$build/yolkshaper" --nosound 2>"$work/err" >/dev/null &
game_pid=$!

window=""
for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  window=$(xdotool search --class '^Yolkshaper$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "$name: no window with class Yolkshaper within 10 seconds"; cat "$work/err"; exit 1; }
# The main menu is up and drawn well within this.
sleep 1.5
kill -0 "$game_pid" 2>/dev/null || { echo "$name: the program ended during its start:"; cat "$work/err"; exit 1; }

fail=0
# The windows the program made: the X server numbers a client's resources
# from its own base, so the root's new children are the program's.
created=$(grep -A1 '^CreateNotify' "$work/events" | grep -c 'parent .*, window ')
destroyed=$(grep -c '^DestroyNotify' "$work/events")
if [ "$created" -ne 1 ] || [ "$destroyed" -ne 0 ]; then
  echo "$name: $created windows made and $destroyed destroyed during the start (one made, none destroyed expected)"
  grep -A1 -E '^(CreateNotify|MapNotify|DestroyNotify)' "$work/events"
  fail=1
fi
drivers=$(grep -E '_dri\.so|libGLX_mesa|swrast|llvmpipe' "/proc/$game_pid/maps" | awk '{ print $6 }' | sort -u)
if [ -n "$drivers" ]; then
  echo "$name: an OpenGL driver was loaded:" $drivers
  fail=1
fi
# The picture reached the window: the main menu has hundreds of colours.
import -window "$window" "$work/shot.png" 2>/dev/null
colours=$(convert "$work/shot.png" -format %k info: 2>/dev/null || echo 0)
if [ "${colours:-0}" -lt 100 ]; then
  echo "$name: the window shows no picture (${colours:-0} colours)"
  fail=1
fi

kill -TERM "$game_pid"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || { echo "$name: the program ended with status $status after SIGTERM:"; cat "$work/err"; fail=1; }
[ "$fail" -eq 0 ] && echo "$name: one window kept, no OpenGL driver loaded, the picture shown"
exit "$fail"
