#!/usr/bin/env bash
# The real program on a real X server, played with the mouse: a formation
# dragged from a nest onto the board is placed. Then the session ends in one
# of two ways, each in a run of its own:
#   sigterm      SIGTERM during play
#   server-lost  the X server goes away during play (the desktop session ends)
# Either way the program ends by itself with status 0 and keeps the game,
# which the game choice then offers to continue (checked with the driver on
# the same per-user folder).
# Usage: play_session_end.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
name=play_session_end
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$name: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done

work="" xvfb_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "$name ($ending): $*"; [ -s "$work/err" ] && cat "$work/err"; exit 1; }

# One run: a fresh folder, display and private copy of the game (the saved
# game is paired with the side file in its data folder, which runs of other
# tests in the build's folder rewrite).
play_and_end() {
  ending=$1
  work=$(mktemp -d)
  mkdir -p "$work/game" "$work/home"
  cp "$build/yolkshaper" "$work/game/" && cp -r "$build/data" "$work/game/" || fail "the game cannot be copied"

  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb gave no display"
  export DISPLAY=":$(tr -d '\n' <"$work/display")"
  # The number is out before the server always takes clients: wait until it does.
  for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

  XDG_DATA_HOME="$work/home" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    "$work/game/yolkshaper" --nosound 2>"$work/err" >/dev/null &
  game_pid=$!

  window=""
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || fail "the program ended before its window showed"
    window=$(xdotool search --class '^Yolkshaper$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window with class Yolkshaper within 10 seconds"

  # Clicks at logical points of the window (a window shows the picture 1:1).
  at() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.15; }
  click() { at "$1" "$2"; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.15; }

  sleep 2.5       # start-up and the fade in
  # SDL may replace its first X window while the renderer comes up: the
  # clicks go to the window shown now.
  window=$(xdotool search --onlyvisible --class '^Yolkshaper$' 2>/dev/null | tail -n 1)
  [ -n "$window" ] || fail "no visible window with class Yolkshaper after the start"
  click 400 175   # Play Game
  sleep 1
  click 220 265   # Easy Game
  sleep 1.5
  click 780 580   # the instruction panel goes
  sleep 1.5       # the first formation arrives in nest 2
  at 275 495
  xdotool mousedown 1
  sleep 0.2
  at 400 380
  at 507 259      # the board's centre: every shape fits an empty board there
  xdotool mouseup 1
  sleep 0.5

  if [ "$ending" = sigterm ]; then
    kill -TERM "$game_pid"
  else
    kill -TERM "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  fi
  for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the program still runs 5 seconds later"
  wait "$game_pid"
  status=$?
  game_pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  [ -s "$work/home/Yolkshaper/fruitback.dat" ] || fail "no saved game"
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""; fi

  cat >"$work/continue.drive" <<'SCRIPT'
frames 30
click 400 175
frames 25
expect screen game-choice
click 400 205
frames 25
expect screen play
expect game placed 1
expect game kind 1
SCRIPT
  "$build/yolkshaper-drive" --game "$work/game/yolkshaper" --out "$work/out" --home "$work/home" \
    "$work/continue.drive" -- --nosound || fail "the kept game was not continued"
  rm -rf "$work"
  work=""
  echo "$name: $ending: a placement with the mouse, kept and continued"
}

play_and_end sigterm
play_and_end server-lost
exit 0
